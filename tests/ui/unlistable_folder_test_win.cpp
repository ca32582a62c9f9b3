// A folder that cannot be listed, at the window: the directory run fails there, with the job's
// message naming the folder by its full path and 文件转换失败! in the caption, after the books listed
// before it. A folder the user may not read needs the Unix side to lock it and a Wine whose server
// obeys permissions (root without its capabilities to pass them by: ui.capped.*); elsewhere that case
// is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/path_rules.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/ui_harness_win.h"
#include "tests/ui/unix_command_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/resource.h"

namespace {

using uitest::Click;

const std::string kFailed = "Pagewisp转换工具 - 文件转换失败!";

std::string FailureMessage(const std::string& ansiPath) {
  return "文件 " + uitest::Utf8Of(ansiPath) + " 转换失败，请检查EBK文件格式！";
}

bool CanList(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

class UnlistableFolderAtTheWindow : public ::testing::Test {
protected:
  void SetUp() override {
    dlg = std::make_unique<CConverterDlg>(ConverterDlgServices{&files, &folders, &sink});
    ASSERT_TRUE(dlg->Create());
    app.m_pMainWnd = dlg.get();
    hwnd = dlg->GetSafeHwnd();
    nativefiles::MakeFolder(out);
  }
  void TearDown() override {
    dlg.reset();
    uitest::PumpMessages();
  }
  void ConvertFolder(const std::string& source) {
    if (SendMessageW(GetDlgItem(hwnd, IDC_BY_DIRECTORY), BM_GETCHECK, 0, 0) != BST_CHECKED) Click(hwnd, IDC_BY_DIRECTORY);
    folders.answers = {source, out};
    Click(hwnd, IDC_BROWSE_SOURCE);
    Click(hwnd, IDC_BROWSE_TARGET);
    Click(hwnd, IDOK);
    EXPECT_TRUE(uitest::PumpUntil([this] { return !dlg->IsRunning(); }));
  }
  std::vector<std::string> TextsInOut() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((out + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }

  CWinApp app;
  uitest::FakeFilePicker files;
  uitest::FakeFolderPicker folders;
  uitest::RecordingSink sink;
  std::unique_ptr<CConverterDlg> dlg;
  HWND hwnd = nullptr;
  testsupport::TempDir dir;
  std::string out = dir / "out";
};

// Gone since it was chosen: its books cannot be known, and a run over nothing it could see is no success.
TEST_F(UnlistableFolderAtTheWindow, SourceFolderThatVanishedFailsTheRunNamingIt) {
  const std::string gone = dir / uitest::Ansi("书库");
  ConvertFolder(gone);
  EXPECT_EQ(sink.messages, std::vector<std::string>{FailureMessage(gone)});
  EXPECT_EQ(uitest::TextOf(hwnd), kFailed);
  EXPECT_TRUE(TextsInOut().empty());
}

// "d." and "d " stand beside "d", but the Windows file layer drops the dot or blank of a path, so
// their own books cannot be reached by name: as folders that cannot be listed, each fails the run.
TEST_F(UnlistableFolderAtTheWindow, FolderTheFileLayerCannotOpenByNameFailsTheRunNamingIt) {
  for (const char* name : {"d.", "d "}) {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    sink.messages.clear();
    testsupport::TempDir library;
    nativefiles::MakeFolder(library / "d");
    nativefiles::Write(library / "d\\one.ebk2", nativefiles::BookOf("one"));
    // Only behind \\?\ does the layer take the name as it is.
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(library.path().c_str(), sizeof full, full, nullptr);
    const std::string odd = "\\\\?\\" + std::string(full, length) + "\\" + name;
    ASSERT_TRUE(CreateDirectoryA(odd.c_str(), nullptr)) << GetLastError();
    nativefiles::Write(odd + "\\two.ebk2", nativefiles::BookOf("two"));

    ConvertFolder(library.path());

    EXPECT_EQ(sink.messages, std::vector<std::string>{FailureMessage(library / name)});
    EXPECT_EQ(uitest::TextOf(hwnd), kFailed);
    EXPECT_FALSE(nativefiles::Exists(out + "\\two.txt"));
    DeleteFileA((odd + "\\two.ebk2").c_str());
    RemoveDirectoryA(odd.c_str());
    DeleteFileA((out + "\\one.txt").c_str());
  }
}

TEST_F(UnlistableFolderAtTheWindow, LockedFolderFailsTheRunThereNamingItAfterTheBooksBeforeIt) {
  if (!uitest::HasUnixProgram("chmod")) GTEST_SKIP() << "no Unix side to lock a folder with";
  const std::string source = dir / "books";
  const std::string locked = JoinPath(source, uitest::Ansi("武侠"));
  nativefiles::MakeFolder(source);
  for (const char* name : {"a.ebk2", "b.ebk2"}) nativefiles::Write(JoinPath(source, name), nativefiles::BookOf(name));
  nativefiles::MakeFolder(locked);
  nativefiles::Write(JoinPath(locked, "secret.ebk2"), nativefiles::BookOf("secret"));
  for (const char* name : {"c.ebk2", "d.ebk2"}) nativefiles::Write(JoinPath(source, name), nativefiles::BookOf(name));
  std::vector<std::string> listed;
  ListFolder(source, listed);
  std::vector<std::string> before;  // the books listed before the locked folder's own
  for (const std::string& book : listed) {
    if (book.rfind(locked + "\\", 0) == 0) break;
    before.push_back(book);
  }

  ASSERT_EQ(uitest::RunUnixCommand("chmod 000 '" + uitest::UnixPath(locked) + "'", dir.path()), 0);
  const bool bound = !CanList(locked);
  if (bound) ConvertFolder(source);
  ASSERT_EQ(uitest::RunUnixCommand("chmod 755 '" + uitest::UnixPath(locked) + "'", dir.path()), 0);
  if (!bound) GTEST_SKIP() << "folder permissions do not bind this Wine (its server runs as root with every capability)";

  EXPECT_EQ(sink.messages, std::vector<std::string>{FailureMessage(locked)});
  EXPECT_EQ(uitest::TextOf(hwnd), kFailed);
  std::vector<std::string> texts;
  for (const std::string& book : before) {
    texts.push_back(MakeTextFileName(FileNameOf(book)));
    EXPECT_EQ(nativefiles::Read(JoinPath(out, texts.back())), nativefiles::TextFileOf(FileNameOf(book))) << book;
  }
  std::vector<std::string> written = TextsInOut();
  std::sort(texts.begin(), texts.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, texts) << "a book after the locked folder was tried";
}

}  // namespace
