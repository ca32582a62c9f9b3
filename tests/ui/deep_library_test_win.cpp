// The real Pagewisp.exe in directory mode over a library deeper than Windows' old limit of 260
// characters a path, started with the folder on its command line as Open with or a drop starts it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/path_rules.h"
#include "base/text_encoding.h"
#include "base/wide_text_win.h"
#include "tests/jobs/native_files.h"
#include "tests/support/deep_files.h"
#include "tests/support/ebk2_builder.h"

namespace {

const std::wstring kTitle = L"Pagewisp转换工具";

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
  std::wstring text(4096, L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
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

HWND StartWith(Running& program, const std::wstring& folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::wstring commandLine = L"\"" + ProgramPath() + L"\" \"" + folder + L"\"";
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &program.process))
    return nullptr;
  struct Search {
    DWORD processId;
    HWND found;
  } search{program.process.dwProcessId, nullptr};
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

std::wstring ConvertAndWait(HWND main) {
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, IDOK)));
  std::wstring caption;
  for (int attempt = 0; attempt < 600; ++attempt) {
    caption = TextOf(main);
    if (caption != kTitle && caption.find(L"正在") == std::wstring::npos) break;
    Sleep(100);
  }
  return caption;
}

// Folders below top, Chinese names among them, until the path has at least `characters` characters.
std::string DeepFolder(const std::string& top, std::size_t characters) {
  std::string path = top;
  for (int level = 1; deepfiles::CharacterCount(path) < characters; ++level) {
    std::string name = level % 2 != 0 ? "深层目录" : "level-";
    name += std::to_string(level);
    name += "-子文件夹abcdefghijklmnopqrstuvwxyz";
    path = JoinPath(path, Utf8ToAnsi(name));
  }
  return path;
}

class DeepLibraryProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!nativefiles::CodePageSpellsChinese()) GTEST_SKIP() << "the process's code page has no Chinese";
    std::string failedAt;
    ASSERT_EQ(CreateFolders(deep_, failedAt), 0) << failedAt;
    ASSERT_EQ(CreateFolders(out_, failedAt), 0) << failedAt;
    deepfiles::Write(JoinPath(deep_, Utf8ToAnsi("深.ebk2")), nativefiles::BookOf("很深"));
  }
  void TearDown() override { deepfiles::RemoveTree(top_); }

  testsupport::TempDir dir_;
  const std::string top_ = dir_ / Utf8ToAnsi("书库");
  const std::string deep_ = DeepFolder(top_, 400);
  const std::string out_ = dir_ / "out";
};

TEST_F(DeepLibraryProgramTest, DirectoryModeConvertsABookFourHundredCharactersDeep) {
  Running program;
  HWND main = StartWith(program, AnsiToWide(top_));
  ASSERT_NE(main, nullptr);
  const std::wstring out = AnsiToWide(out_);
  SendMessageW(GetDlgItem(main, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(out.c_str()));
  EXPECT_EQ(ConvertAndWait(main), kTitle + L" - 文件转换成功！");
  EXPECT_EQ(deepfiles::Read(JoinPath(out_, Utf8ToAnsi("深.txt"))), nativefiles::TextFileOf("很深"));
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(program.process.hProcess, 20000), WAIT_OBJECT_0);
}

// The deep folder itself as source and target, as a drop of it sets them.
TEST_F(DeepLibraryProgramTest, DirectoryModeStartedOnTheDeepFolderItselfWritesThere) {
  Running program;
  HWND main = StartWith(program, AnsiToWide(deep_));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(TextOf(GetDlgItem(main, 1000)), AnsiToWide(deep_));
  EXPECT_EQ(ConvertAndWait(main), kTitle + L" - 文件转换成功！");
  EXPECT_EQ(deepfiles::Read(JoinPath(deep_, Utf8ToAnsi("深.txt"))), nativefiles::TextFileOf("很深"));
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(program.process.hProcess, 20000), WAIT_OBJECT_0);
}

}  // namespace
