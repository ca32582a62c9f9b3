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
#include "tests/ui/program_under_test_win.h"

namespace {

using uitest::ProgramUnderTest;
const std::wstring kTitle = uitest::kProgramTitle;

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
  const std::string deep_ = deepfiles::DeepFolder(top_, 400);
  const std::string out_ = dir_ / "out";
};

TEST_F(DeepLibraryProgramTest, DirectoryModeConvertsABookFourHundredCharactersDeep) {
  ProgramUnderTest program;
  ASSERT_TRUE(program.Start({AnsiToWide(top_)})) << program.Failure();
  HWND main = program.Window();
  const std::wstring out = AnsiToWide(out_);
  SendMessageW(GetDlgItem(main, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(out.c_str()));
  EXPECT_EQ(program.ConvertAndWait(), kTitle + L" - 文件转换成功！");
  EXPECT_EQ(deepfiles::Read(JoinPath(out_, Utf8ToAnsi("深.txt"))), nativefiles::TextFileOf("很深"));
  EXPECT_TRUE(program.CloseWithin(20000));
}

// The deep folder itself as source and target, as a drop of it sets them.
TEST_F(DeepLibraryProgramTest, DirectoryModeStartedOnTheDeepFolderItselfWritesThere) {
  ProgramUnderTest program;
  ASSERT_TRUE(program.Start({AnsiToWide(deep_)})) << program.Failure();
  HWND main = program.Window();
  EXPECT_EQ(uitest::WideTextOf(GetDlgItem(main, 1000)), AnsiToWide(deep_));
  EXPECT_EQ(program.ConvertAndWait(), kTitle + L" - 文件转换成功！");
  EXPECT_EQ(deepfiles::Read(JoinPath(deep_, Utf8ToAnsi("深.txt"))), nativefiles::TextFileOf("很深"));
  EXPECT_TRUE(program.CloseWithin(20000));
}

}  // namespace
