/*
 * Starts the real program as a separate process, finds its main window by process id and caption,
 * and drives it with window messages. Start has to succeed before the calls that use the window;
 * the waits then poll the caption or the process handle, since the program runs on its own time.
 * RemoteDrop builds a drop block inside that process and borrows the process handle, so it must be
 * gone before the ProgramUnderTest that owns the handle.
 */
#include "tests/ui/program_under_test_win.h"

#include <shlobj.h>

#include <cstring>

#include "base/wide_text_win.h"

namespace uitest {

const wchar_t kProgramTitle[] = L"Pagewisp转换工具";

std::wstring ProgramPath() {
  std::wstring path = Utf8ToWide(PAGEWISP_EXE);
  // A Unix path such as /build/Pagewisp.exe becomes Z:\build\Pagewisp.exe; a path that starts with
  // a drive letter stays as it is.
  if (!path.empty() && path[0] == L'/') {
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    path = L"Z:" + path;
  }
  return path;
}

std::wstring WideTextOf(HWND window) {
  // Long enough for a field that holds a path 400 characters deep, or a pick of several.
  std::wstring text(4096, L'\0');
  // WM_GETTEXT returns the characters copied without the closing zero, which is the length to
  // keep. It is sent directly because GetWindowTextW does not fetch a control's text from another
  // process.
  text.resize(static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

ProgramUnderTest::~ProgramUnderTest() {
  // No process handle means that Start was not called or could not create the process, so there is
  // nothing to end or close.
  if (!m_process.hProcess) return;
  if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 1);
  CloseHandle(m_process.hThread);
  CloseHandle(m_process.hProcess);
}

bool ProgramUnderTest::Start(const std::vector<std::wstring>& arguments) {
  std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &m_process)) {
    m_failure = "CreateProcessW failed: " + std::to_string(GetLastError());
    return false;
  }
  // The window comes up some time after the process: 30 s under a loaded Wine.
  for (int attempt = 0; attempt < 300 && !m_window; ++attempt) {
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
          auto* self = reinterpret_cast<ProgramUnderTest*>(context);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          // The owner is tested first, so windows of other processes are never asked for their
          // text. TRUE goes on to the next window, FALSE ends the search.
          if (owner != self->m_process.dwProcessId || !IsWindowVisible(window) || WideTextOf(window) != kProgramTitle)
            return TRUE;
          self->m_window = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(this));
    if (!m_window) Sleep(100);
  }
  if (!m_window) m_failure = "no window captioned Pagewisp转换工具";
  return m_window != nullptr;
}

bool ProgramUnderTest::EndsWithin(DWORD ms) const {
  return WaitForSingleObject(m_process.hProcess, ms) == WAIT_OBJECT_0;
}

bool ProgramUnderTest::CloseWithin(DWORD ms) const {
  // Posted, so that a program slow to handle the close cannot hold this call beyond ms.
  PostMessageW(m_window, WM_CLOSE, 0, 0);
  return EndsWithin(ms);
}

std::wstring ProgramUnderTest::ConvertAndWait() const {
  SendMessageW(m_window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(m_window, IDOK)));
  return WaitForFinalCaption();
}

std::wstring ProgramUnderTest::WaitForFinalCaption() const {
  std::wstring caption;
  // 600 rounds of 100 ms make about a minute; after that the last caption read is returned, even
  // if it still shows progress.
  for (int attempt = 0; attempt < 600; ++attempt) {
    caption = WideTextOf(m_window);
    // " - 正在查找 " while a folder is listed, " - 正在转换 " while books are converted.
    if (caption != kProgramTitle && caption.find(L"正在") == std::wstring::npos) break;
    Sleep(100);
  }
  return caption;
}

RemoteDrop::RemoteDrop(HANDLE process, const std::vector<std::wstring>& paths) : m_process(process) {
  std::wstring names;
  for (const std::wstring& path : paths) names += path + L'\0';
  // A second zero ends the list: two paths are laid out as first\0second\0\0.
  names += L'\0';
  std::string block(sizeof(DROPFILES), '\0');
  DROPFILES header{};
  // The offset from the block's start to the names, which follow the header directly.
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(block.data(), &header, sizeof(header));
  block.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t));
  m_memory = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (m_memory && !WriteProcessMemory(process, m_memory, block.data(), block.size(), nullptr)) m_memory = nullptr;
}

RemoteDrop::~RemoteDrop() {
  // MEM_RELEASE requires a size of 0 and frees the whole reservation. After LeaveToTheProgram the
  // pointer is null and nothing is freed.
  if (m_memory) VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
}

}  // namespace uitest
