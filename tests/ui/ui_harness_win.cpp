/*
 * Plays the user against a live dialog on the current thread: scripted pickers supply paths, small
 * helpers read and set controls, and messages are pumped by hand. Sent input, as in Click, returns
 * once it is handled, while posted input, as in PressKey, waits for a message loop to take it. A
 * modal box runs its own loop inside the call that opened it, so a ModalWatcher has to exist
 * before that call. Its timer then ticks within that loop, records the box and hands it to a
 * callback that closes it.
 */
#include "tests/ui/ui_harness_win.h"

#include <shlobj.h>

#include <cstring>

#include "base/text_encoding.h"
#include "base/wide_text_win.h"

namespace uitest {

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

ModalWatcher* g_watcher = nullptr;  // the timer procedure has no context argument

}  // namespace

bool FakeFilePicker::PickFiles(HWND, std::vector<std::string>& paths) {
  ++calls;
  if (answers.empty()) return false;
  auto answer = answers.front();
  answers.pop_front();
  // A scripted cancel is used up like any other answer and leaves paths as the caller passed it.
  if (!answer) return false;
  paths = *answer;
  return true;
}

std::string FakeFolderPicker::PickFolder(HWND) {
  ++calls;
  if (answers.empty()) return {};
  std::string answer = answers.front();
  answers.pop_front();
  return answer;
}

std::string TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // The reported length can exceed the real text, so the string is cut to the count copied; the
  // extra place holds the terminating zero.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return WideToUtf8(text);
}

std::string ItemText(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }

bool IsReadOnly(HWND dialog, int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & ES_READONLY) != 0; }

bool IsShown(HWND dialog, int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }

void SetItemText(HWND dialog, int id, const std::string& utf8) {
  SetWindowTextW(GetDlgItem(dialog, id), Utf8ToWide(utf8).c_str());
}

void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::string Ansi(const std::string& utf8) { return Utf8ToAnsi(utf8); }

std::string Utf8Of(const std::string& ansi) { return AnsiToUtf8(ansi); }

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    if (GetTickCount() - start > timeoutMs) return false;
    // Waits at most 10 ms, so done() is asked again even when no message arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpMessages();
  }
  return true;
}

HGLOBAL MakeDrop(const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const std::wstring& path : paths) names += path + L'\0';
  names += L'\0';
  // For the paths "a" and "b", names holds a, 0, b, 0, 0: five wide characters, 10 bytes after the
  // header.
  const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return nullptr;
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  return block;
}

void PressKey(HWND box, WPARAM key) {
  HWND focus = GetFocus();
  HWND target = (focus && (focus == box || IsChild(box, focus))) ? focus : box;
  // Posted, not sent, because a dialog loop turns keys such as Enter and Escape into commands only
  // when it takes them from the queue.
  PostMessageW(target, WM_KEYDOWN, key, 1);
  PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void CloseByCaptionButton(HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }

ModalWatcher::ModalWatcher(HWND ignore, std::function<void(HWND)> close)
    : m_ignore(ignore), m_close(std::move(close)) {
  g_watcher = this;
  // Without a window this is a thread timer, run by whichever loop dispatches this thread's
  // messages; Windows picks the id that KillTimer needs.
  m_timer = SetTimer(nullptr, 0, 50, Tick);
}

ModalWatcher::~ModalWatcher() {
  KillTimer(nullptr, m_timer);
  g_watcher = nullptr;
}

void CALLBACK ModalWatcher::Tick(HWND, UINT, UINT_PTR, DWORD) {
  // KillTimer does not remove a WM_TIMER already queued, so a tick can still come after the
  // watcher is gone.
  if (g_watcher) g_watcher->OnTick();
}

void ModalWatcher::OnTick() {
  struct Search {
    ModalWatcher* self;
    HWND found;
  } search{this, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        if (window == s->self->m_ignore || !IsWindowVisible(window) || ClassOf(window) != L"#32770") return TRUE;
        for (const SeenBox& box : s->self->seen)
          if (box.window == window) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (!search.found) {
    // Only the box found last is timed, and only on ticks that find no new one: the 101st such
    // tick, at 50 ms each, forces it shut.
    if (m_current && IsWindow(m_current) && IsWindowVisible(m_current) && ++m_ticks > 100) {
      forced = true;  // about five seconds: the close did not work
      EndDialog(m_current, IDABORT);
      m_current = nullptr;
    }
    return;
  }

  SeenBox box;
  box.window = search.found;
  box.owner = GetWindow(search.found, GW_OWNER);
  box.ownerEnabled = box.owner ? IsWindowEnabled(box.owner) != FALSE : true;
  box.caption = TextOf(search.found);
  for (HWND child = GetWindow(search.found, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring kind = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
      ++box.buttons;
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
      // The type is a number in the low style bits, not a set of flags, so it is masked and
      // compared whole.
      if ((style & SS_TYPEMASK) == SS_ICON) {
        box.hasIcon = box.hasIcon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
      } else {
        const std::string text = TextOf(child);
        if (!text.empty()) box.text += (box.text.empty() ? "" : "\n") + text;
      }
    }
  }
  // Recorded before m_close runs: if the callback dispatches messages, a nested tick must already
  // find this box in seen, or it would be handled twice.
  seen.push_back(box);
  m_current = search.found;
  m_ticks = 0;
  m_close(search.found);
}

}  // namespace uitest
