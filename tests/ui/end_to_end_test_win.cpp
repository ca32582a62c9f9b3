// The real Pagewisp.exe, started as a user starts it, driven through its window from this process.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

const std::wstring kTitle = L"Pagewisp转换工具";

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

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return text;
}

struct Running {
  PROCESS_INFORMATION process{};
  ~Running() {
    if (process.hProcess) {
      if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
};

HWND FindMainWindow(DWORD processId) {
  struct Search {
    DWORD processId;
    HWND found;
  } search{processId, nullptr};
  for (int attempt = 0; attempt < 300 && !search.found; ++attempt) {
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
          auto* s = reinterpret_cast<Search*>(context);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner != s->processId || !IsWindowVisible(window) || TextOf(window) != kTitle) return TRUE;
          s->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(100);
  }
  return search.found;
}

// The caption once a run has ended: the title with a status other than the progress.
std::wstring WaitForFinalCaption(HWND main) {
  std::wstring caption;
  for (int attempt = 0; attempt < 600; ++attempt) {
    caption = TextOf(main);
    if (caption != kTitle && caption.find(L"正在转换") == std::wstring::npos) break;
    Sleep(100);
  }
  return caption;
}

void WriteBook(const std::wstring& path, const std::string& utf8Text) {
  testsupport::BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(utf8Text), 4096);
  const std::string book = testsupport::BuildBook(recipe);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, book.data(), static_cast<DWORD>(book.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, book.size());
}

std::string ReadFileBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// Starts the program with these arguments after its name, each quoted.
void Start(Running& program, const std::vector<std::wstring>& arguments) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
  for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &program.process))
      << GetLastError();
}

void Close(Running& program, HWND main) {
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(program.process.hProcess, 20000), WAIT_OBJECT_0);
}

// The drop the shell makes, DROPFILES and the wide paths, placed in the receiving process: a drop
// handle is that process's memory, and Wine carries no WM_DROPFILES block from one process to another.
// A fixed block is its own handle, so the receiver's DragQueryFileW reads it as it reads the shell's.
class RemoteDrop {
public:
  RemoteDrop(HANDLE process, const std::vector<std::wstring>& paths) : m_process(process) {
    std::wstring names;
    for (const std::wstring& path : paths) names += path + L'\0';
    names += L'\0';
    std::string block(sizeof(DROPFILES), '\0');
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(block.data(), &header, sizeof(header));
    block.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t));
    m_memory = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (m_memory && !WriteProcessMemory(process, m_memory, block.data(), block.size(), nullptr)) m_memory = nullptr;
  }
  ~RemoteDrop() {
    if (m_memory) VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
  }
  RemoteDrop(const RemoteDrop&) = delete;
  RemoteDrop& operator=(const RemoteDrop&) = delete;
  WPARAM Handle() const { return reinterpret_cast<WPARAM>(m_memory); }

private:
  HANDLE m_process;
  void* m_memory = nullptr;
};

bool IsChecked(HWND main, int id) { return SendMessageW(GetDlgItem(main, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Open with, Send To and a drop onto the program's icon all start it with the paths as arguments.
TEST(PagewispProgram, StartsWithTheBooksOrTheFolderNamedOnItsCommandLinePicked) {
  testsupport::TempDir dir;
  const std::wstring folder = AnsiToWide(dir.path());
  const std::wstring a = folder + L"\\한글 a.ebk2", b = folder + L"\\b.ebk";
  {
    Running program;
    Start(program, {a, b});
    HWND main = FindMainWindow(program.process.dwProcessId);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(main, 1000)), a + L" " + b + L" ");
    EXPECT_EQ(TextOf(GetDlgItem(main, 1002)), folder + L"\\한글 a.txt " + folder + L"\\b.txt ");
    EXPECT_FALSE(IsChecked(main, 1004));
    Close(program, main);
  }
  {
    Running program;
    Start(program, {folder});
    HWND main = FindMainWindow(program.process.dwProcessId);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(IsChecked(main, 1004));
    EXPECT_EQ(TextOf(GetDlgItem(main, 1000)), folder);
    EXPECT_EQ(TextOf(GetDlgItem(main, 1002)), folder);
    Close(program, main);
  }
}

// Every name in a folder.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::string TextOfBook(int i) { return "第" + std::to_string(i) + "本书。" + std::string(3000, 'x'); }

// Leaving during a long run: the run stops after the book under way and the program ends at once,
// every text it wrote whole and no temporary file left; however the user leaves.
TEST(PagewispProgram, EndsSoonAfterALeaveDuringALongRunWithEveryTextWhole) {
  constexpr int kBooks = 1500;
  testsupport::TempDir dir;
  const std::wstring source = AnsiToWide(dir / "in");
  CreateDirectoryW(source.c_str(), nullptr);
  for (int i = 0; i < kBooks; ++i) WriteBook(source + L"\\" + std::to_wstring(i) + L".ebk2", TextOfBook(i));

  const struct Way {
    const char* name;
    void (*leave)(HWND main);
  } ways[] = {
      {"退出", [](HWND main) { PostMessageW(GetDlgItem(main, IDCANCEL), BM_CLICK, 0, 0); }},
      {"Esc", [](HWND main) { PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1); }},
      {"close request", [](HWND main) { PostMessageW(main, WM_CLOSE, 0, 0); }},
      {"Alt+F4", [](HWND main) { PostMessageW(main, WM_SYSKEYDOWN, VK_F4, 0x20000001); }},
  };
  int wayNumber = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::wstring out = AnsiToWide(dir / ("out" + std::to_string(++wayNumber)));
    CreateDirectoryW(out.c_str(), nullptr);
    Running program;
    Start(program, {source});
    HWND main = FindMainWindow(program.process.dwProcessId);
    ASSERT_NE(main, nullptr);
    SendMessageW(GetDlgItem(main, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(out.c_str()));
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, IDOK)));
    bool converting = false;
    for (int attempt = 0; attempt < 1200 && !converting; ++attempt) {
      converting = TextOf(main).find(L"正在转换") != std::wstring::npos;
      if (!converting) Sleep(25);
    }
    ASSERT_TRUE(converting) << "the run never counted a book";
    way.leave(main);
    // The book under way is one small book: a few seconds are plenty, a whole run would take far longer.
    ASSERT_EQ(WaitForSingleObject(program.process.hProcess, 10000), WAIT_OBJECT_0) << "still running";

    const std::vector<std::wstring> names = NamesIn(out);
    EXPECT_GE(names.size(), 1u);
    EXPECT_LT(names.size(), static_cast<std::size_t>(kBooks));
    for (const std::wstring& name : names) {
      // A temporary file (".N.txt.....part") or anything else but N.txt is left over.
      const int book = iswdigit(name[0]) ? std::stoi(name) : -1;
      ASSERT_EQ(name, std::to_wstring(book) + L".txt") << "not a finished text";
      EXPECT_EQ(ReadFileBytes(out + L"\\" + name), testsupport::kUtf16LeBom + testsupport::Utf16Le(TextOfBook(book)))
          << WideToUtf8(name);
    }
  }
}

TEST(PagewispProgram, ConvertsABookDroppedOntoItsWindow) {
  testsupport::TempDir dir;
  const std::wstring folder = AnsiToWide(dir.path());
  const std::wstring source = folder + L"\\한글 落.ebk2";
  WriteBook(source, "落花");
  Running program;
  Start(program, {});
  HWND main = FindMainWindow(program.process.dwProcessId);
  ASSERT_NE(main, nullptr);

  // Posted as the shell posts it.
  RemoteDrop drop(program.process.hProcess, {source});
  ASSERT_NE(drop.Handle(), 0u);
  ASSERT_TRUE(PostMessageW(main, WM_DROPFILES, drop.Handle(), 0));
  for (int attempt = 0; attempt < 100 && TextOf(GetDlgItem(main, 1000)).empty(); ++attempt) Sleep(50);
  EXPECT_EQ(TextOf(GetDlgItem(main, 1000)), source + L" ");
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, IDOK)));
  EXPECT_EQ(WaitForFinalCaption(main), kTitle + L" - 文件转换成功！");
  EXPECT_EQ(ReadFileBytes(folder + L"\\한글 落.txt"), testsupport::kUtf16LeBom + testsupport::Utf16Le("落花"));
  Close(program, main);
}

// A name outside code page 936: only a program running with the UTF-8 code page can open it.
TEST(PagewispProgram, ConvertsABookNamedOutsideTheSystemCodePageThroughItsWindow) {
  testsupport::TempDir dir;
  const std::wstring folder = AnsiToWide(dir.path());
  const std::wstring source = folder + L"\\한글 书.ebk2";
  const std::wstring target = folder + L"\\한글 书.txt";
  const std::string text = std::string(testsupport::SampleChineseText());
  testsupport::BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(text), 4096);
  const std::string book = testsupport::BuildBook(recipe);
  {
    HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, book.data(), static_cast<DWORD>(book.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, book.size());
  }

  Running program;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &program.process))
      << GetLastError();
  HWND main = FindMainWindow(program.process.dwProcessId);
  ASSERT_NE(main, nullptr) << "no window captioned Pagewisp转换工具";

  SendMessageW(GetDlgItem(main, 1000), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(source.c_str()));
  SendMessageW(GetDlgItem(main, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
  // The run goes on a thread of the program's own; its end shows in the caption.
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, IDOK)));
  EXPECT_EQ(WaitForFinalCaption(main), kTitle + L" - 文件转换成功！");

  std::string written;
  {
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "no text file";
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) written.append(buffer, got);
    CloseHandle(file);
  }
  EXPECT_EQ(written, testsupport::kUtf16LeBom + testsupport::Utf16Le(text));

  // Closing the window ends the process.
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(program.process.hProcess, 20000), WAIT_OBJECT_0);
  DeleteFileW(source.c_str());
  DeleteFileW(target.c_str());
}

}  // namespace
