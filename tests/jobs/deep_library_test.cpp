// The desktop's jobs on a library deeper than Windows' old limit of 260 characters a path: directory
// mode lists and converts it, a pick converts a deep book with the picker's blank behind its paths,
// and a failure's message names the path as it was listed, never in the file calls' own long form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/path_rules.h"
#include "base/text_encoding.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/jobs/native_files.h"
#include "tests/support/deep_files.h"
#include "tests/support/ebk2_builder.h"

namespace {

using nativefiles::BookOf;
using nativefiles::TextFileOf;

class DeepLibraryJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!nativefiles::CodePageSpellsChinese()) GTEST_SKIP() << "the process's code page has no Chinese";
  }
  // The temporary folder's own removal cannot reach below the old limit on Windows.
  void TearDown() override { deepfiles::RemoveTree(In("书库")); }

  std::string In(std::string_view utf8Name) const { return JoinPath(dir_.path(), Utf8ToAnsi(utf8Name)); }

  static void WriteDeep(const std::string& folder, std::string_view utf8Name, std::string_view bytes) {
    std::string failedAt;
    ASSERT_EQ(CreateFolders(folder, failedAt), 0) << failedAt;
    deepfiles::Write(JoinPath(folder, Utf8ToAnsi(utf8Name)), bytes);
  }

  static std::string Message(const std::string& ansiPath) {
    return "文件 " + AnsiToUtf8(ansiPath) + " 转换失败，请检查EBK文件格式！";
  }

  testsupport::TempDir dir_;
  RecordingSink sink_;
  const std::string top_ = In("书库");
  const std::string shallow_ = deepfiles::DeepFolder(top_, 250);
  const std::string deep_ = deepfiles::DeepFolder(top_, 400);
};

TEST_F(DeepLibraryJobTest, DirectoryModeConvertsADeepLibraryIntoShallowAndDeepTargets) {
  WriteDeep(shallow_, "中.ebk2", BookOf("不远"));
  WriteDeep(deep_, "深.ebk2", BookOf("很深"));
  for (const std::string& target : {In("out"), deep_}) {
    SCOPED_TRACE(target.size());
    if (target == In("out")) nativefiles::MakeFolder(target);
    EXPECT_EQ(ConvertFolder(top_, target, sink_), 0);
    EXPECT_EQ(sink_.messages, std::vector<std::string>{});
    EXPECT_EQ(deepfiles::Read(JoinPath(target, Utf8ToAnsi("中.txt"))), TextFileOf("不远"));
    EXPECT_EQ(deepfiles::Read(JoinPath(target, Utf8ToAnsi("深.txt"))), TextFileOf("很深"));
  }
}

TEST_F(DeepLibraryJobTest, PickOfADeepBookConvertsWithThePickersBlanks) {
  WriteDeep(deep_, "深.ebk2", BookOf("很深"));
  const std::string book = JoinPath(deep_, Utf8ToAnsi("深.ebk2"));
  std::vector<std::string> picked{book};
  EXPECT_EQ(ConvertPick(1, picked, book + " ", JoinPath(deep_, Utf8ToAnsi("深.txt")) + " ", sink_), 0);
  EXPECT_EQ(sink_.messages, std::vector<std::string>{});
  EXPECT_EQ(deepfiles::Read(JoinPath(deep_, Utf8ToAnsi("深.txt"))), TextFileOf("很深"));
}

TEST_F(DeepLibraryJobTest, FailureNamesTheDeepPathAsListed) {
  WriteDeep(deep_, "坏.ebk2", "plain words, no book");
  EXPECT_NE(ConvertFolder(top_, deep_, sink_), 0);
  EXPECT_EQ(sink_.messages, std::vector<std::string>{Message(JoinPath(deep_, Utf8ToAnsi("坏.ebk2")))});
}

}  // namespace
