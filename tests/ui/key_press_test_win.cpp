// Keys pressed as a user presses them: the real Pagewisp.exe, and key presses made by xdotool through
// the X server's test extension onto the program's focused X window, so that they come the whole
// way a user's do (X server, Wine's keyboard, focus, the dialog manager). A message posted to the
// window is no key press: it reaches the window whatever holds the focus.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/unix_command_win.h"

namespace {

const std::wstring kTitle = L"Pagewisp转换工具";
std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return text;
}

// The build gives a Unix path; Wine shows the Unix root as drive Z:.
std::wstring ProgramPath() {
  std::wstring path = Utf8ToWide(PAGEWISP_EXE);
  if (!path.empty() && path[0] == L'/') {
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    path = L"Z:" + path;
  }
  return path;
}

class Program {
public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (!m_process.hProcess) return;
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 1);
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
  }

  // Started with these paths picked, as Open with starts it; true once its window is up.
  bool Start(const std::vector<std::string>& ansiPaths) {
    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    for (const std::string& path : ansiPaths) commandLine += L" \"" + AnsiToWide(path) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &m_process))
      return false;
    for (int attempt = 0; attempt < 300 && !m_window; ++attempt) {
      EnumWindows(
          [](HWND window, LPARAM context) -> BOOL {
            auto* self = reinterpret_cast<Program*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != self->m_process.dwProcessId || !IsWindowVisible(window) || TextOf(window) != kTitle) return TRUE;
            self->m_window = window;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(this));
      if (!m_window) Sleep(100);
    }
    return m_window != nullptr;
  }

  // Drops the books onto the window, as from a file manager (a pick of any size, where a command line
  // holds some hundred paths); true once the program has taken it.
  bool Drop(const std::vector<std::string>& ansiPaths) const {
    // The drop block is the receiving process's memory: Wine carries none from one process to another.
    // A fixed block is its own handle, so DragQueryFileW reads it as it reads the shell's.
    std::wstring names;
    for (const std::string& path : ansiPaths) names += AnsiToWide(path) + L'\0';
    names += L'\0';
    std::string block(sizeof(DROPFILES), '\0');
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(block.data(), &header, sizeof(header));
    block.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t));
    void* memory = VirtualAllocEx(m_process.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!memory || !WriteProcessMemory(m_process.hProcess, memory, block.data(), block.size(), nullptr) ||
        !PostMessageW(m_window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0))
      return false;
    // The block is left to the program's end; the pick is taken once the program waits for input again.
    return WaitForInputIdle(m_process.hProcess, 30000) == 0;
  }

  HWND Window() const { return m_window; }
  bool EndsWithin(DWORD ms) const { return WaitForSingleObject(m_process.hProcess, ms) == WAIT_OBJECT_0; }

  // Focuses the window's X window and presses key there, as a user at the keyboard does; scratch is a
  // folder for the command's status. Returns xdotool's exit status.
  int Press(const char* key, const std::string& scratch) const {
    // Wine keeps the X window of every top-level window in this property.
    const auto xWindow = reinterpret_cast<std::uintptr_t>(GetPropW(m_window, L"__wine_x11_whole_window"));
    if (xWindow == 0) return -1;
    // Focused only when it is not already: focusing it again would reach Wine as a new activation,
    // which a user who just goes on typing does not make.
    const std::string window = std::to_string(xWindow);
    return uitest::RunUnixCommand("{ [ \"$(xdotool getwindowfocus)\" = " + window + " ] || xdotool windowfocus --sync " +
                                      window + "; } && xdotool key " + key,
                                  scratch);
  }

  // Polls the caption until it holds part (or 60 s have passed); returns the last caption seen.
  std::wstring WaitForCaptionWith(const std::wstring& part) const {
    std::wstring caption;
    for (int attempt = 0; attempt < 6000; ++attempt) {
      caption = TextOf(m_window);
      if (caption.find(part) != std::wstring::npos) break;
      Sleep(10);
    }
    return caption;
  }

  // Whether the caption, while a run is under way, moves on from before within 20 s.
  bool CaptionChangesFrom(const std::wstring& before) const {
    for (int attempt = 0; attempt < 2000; ++attempt) {
      const std::wstring caption = TextOf(m_window);
      if (caption != before && caption.find(L"正在转换") != std::wstring::npos) return true;
      Sleep(10);
    }
    return false;
  }

private:
  PROCESS_INFORMATION m_process{};
  HWND m_window = nullptr;
};

std::string TextOfBook(int i) { return "第" + std::to_string(i) + "本书。" + std::string(2000, 'x'); }

class KeyPress : public ::testing::Test {
protected:
  void SetUp() override {
    if (!uitest::HasUnixProgram("xdotool"))
      GTEST_SKIP() << "no xdotool on an X display (Wine on Linux; scripts/setup windows installs it)";
  }
  // books books 0.ebk2 ... in the folder, each of blocks blocks; returns their paths.
  std::vector<std::string> MakeBooks(int books, int blocks) {
    std::vector<std::string> paths;
    for (int i = 0; i < books; ++i) {
      testsupport::BookSpec recipe;
      for (int b = 0; b < blocks; ++b) recipe.blocks.push_back(testsupport::Utf16Le(TextOfBook(i)));
      paths.push_back(dir / (std::to_string(i) + ".ebk2"));
      nativefiles::Write(paths.back(), testsupport::BuildBook(recipe));
    }
    expectedBlocks = blocks;
    return paths;
  }
  // Every .txt in the folder is the whole text of its book, and nothing else was left (no
  // temporary file); returns how many texts there are.
  std::size_t WholeTexts() {
    std::size_t texts = 0;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((dir.path() + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == ".." || name.size() < 5 || name.substr(name.size() - 5) == ".ebk2") continue;
      const std::size_t dot = name.find('.');
      EXPECT_EQ(name.substr(dot), ".txt") << "not a finished text: " << name;
      if (dot == 0 || name.substr(dot) != ".txt") continue;
      std::string text;
      for (int b = 0; b < expectedBlocks; ++b) text += TextOfBook(std::stoi(name));
      EXPECT_EQ(nativefiles::Read(dir / name), nativefiles::TextFileOf(text)) << name;
      ++texts;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return texts;
  }

  testsupport::TempDir dir;
  testsupport::TempDir scratch;  // apart from the books: a directory run would take its files for books
  int expectedBlocks = 1;
};

// Disabling the control that has the focus (转换, or the field Enter was pressed in) left the keyboard
// with no window: Esc came as a system key, which the dialog manager passes by, and the run went on.
TEST_F(KeyPress, EnterOrSpaceDuringARunIsRefusedAndEscStopsItAfterTheBookUnderWayThenEndsTheProgramInBothModes) {
  const struct Mode {
    const char* name;
    int books;
    int blocks;
    bool byFolder;  // the folder picked (directory mode, texts into the folder itself), else the books
  } modes[] = {{"directory mode", 2000, 1, true}, {"file mode", 2000, 1, false}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    const std::vector<std::string> books = MakeBooks(mode.books, mode.blocks);
    Program program;
    ASSERT_TRUE(program.Start(mode.byFolder ? std::vector<std::string>{dir.path()} : std::vector<std::string>{}));
    if (!mode.byFolder) {
      ASSERT_TRUE(program.Drop(books));
    }
    // Enter on 转换, which has the focus at the start, starts the run.
    ASSERT_EQ(program.Press("Return", scratch.path()), 0);
    const std::wstring caption = program.WaitForCaptionWith(L"正在转换");
    ASSERT_NE(caption.find(L"正在转换"), std::wstring::npos) << WideToUtf8(caption);
    // Enter and Space change nothing: the run goes on (the focus did not land on 退出, which they
    // would click).
    for (const char* key : {"Return", "space"}) {
      ASSERT_EQ(program.Press(key, scratch.path()), 0);
      const std::wstring after = TextOf(program.Window());
      EXPECT_TRUE(program.CaptionChangesFrom(after)) << "the run ended at " << key << ": " << WideToUtf8(after);
    }
    ASSERT_EQ(program.Press("Escape", scratch.path()), 0);
    EXPECT_TRUE(program.EndsWithin(60000)) << "the program stayed after Esc";
    const std::size_t texts = WholeTexts();
    EXPECT_GE(texts, 1u) << "the book under way was not finished";
    EXPECT_LT(texts, static_cast<std::size_t>(mode.books)) << "the run went on to the end";
    for (const std::string& book : books) DeleteFileA(book.c_str());
    for (int i = 0; i < mode.books; ++i) DeleteFileA((dir / (std::to_string(i) + ".txt")).c_str());
  }
}

// Outside a run Esc ends the program at once, before any run and after one (the focus the run took
// is given back).
TEST_F(KeyPress, EscWithNoRunGoingEndsTheProgram) {
  const std::vector<std::string> books = MakeBooks(3, 1);
  for (const bool afterARun : {false, true}) {
    SCOPED_TRACE(afterARun ? "after a run" : "before any run");
    Program program;
    ASSERT_TRUE(program.Start({dir.path()}));
    if (afterARun) {
      ASSERT_EQ(program.Press("Return", scratch.path()), 0);
      const std::wstring caption = program.WaitForCaptionWith(L"文件转换成功！");
      ASSERT_EQ(caption, kTitle + L" - 文件转换成功！");
    }
    ASSERT_EQ(program.Press("Escape", scratch.path()), 0);
    EXPECT_TRUE(program.EndsWithin(20000)) << "the program stayed after Esc";
    EXPECT_EQ(WholeTexts(), afterARun ? 3u : 0u);
  }
}

}  // namespace
