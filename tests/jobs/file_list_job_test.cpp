#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "engine/converter.h"
#include "jobs/file_list_job.h"
#include "tests/jobs/native_files.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/support/ebk2_builder.h"

namespace {

using nativefiles::BookOf;
using nativefiles::Exists;
using nativefiles::Read;
using nativefiles::TextFileOf;
using nativefiles::Write;

class FileListJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!nativefiles::CodePageSpellsChinese()) GTEST_SKIP() << "the process's code page has no Chinese";
  }

  // A path in the temporary folder; the name is UTF-8 and lands in the process's code page.
  std::string At(std::string_view utf8Name) const { return dir_ / Utf8ToAnsi(utf8Name); }

  std::string AddBook(std::string_view utf8Name, std::string_view text) {
    const std::string path = At(utf8Name);
    Write(path, BookOf(text));
    return path;
  }

  std::string AddJunk(std::string_view utf8Name) {
    const std::string path = At(utf8Name);
    Write(path, "this is no book");
    return path;
  }

  testsupport::TempDir dir_;
  RecordingSink sink_;
};

TEST_F(FileListJobTest, ConvertsEveryListedFileBesideItself) {
  std::vector<std::string> list = {AddBook("一.ebk", "第一"), AddBook("two.EBK2", "second"), AddBook("c.b.ebk", "三")};

  EXPECT_EQ(ConvertPick(3, list, "ignored ", "ignored ", sink_), CONVERT_OK);

  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Read(At("一.txt")), TextFileOf("第一"));
  EXPECT_EQ(Read(At("two.txt")), TextFileOf("second"));
  EXPECT_EQ(Read(At("c.b.txt")), TextFileOf("三"));
}

TEST_F(FileListJobTest, SecondFailureNamesItsFileNameAndLeavesTheThirdAlone) {
  std::vector<std::string> list = {AddBook("a.ebk", "a"), AddJunk("二 号.ebk"), AddBook("c.ebk", "c")};

  const int result = ConvertPick(3, list, "", "", sink_);

  EXPECT_NE(result, CONVERT_OK);
  EXPECT_EQ(sink_.messages, std::vector<std::string>{"文件二 号.ebk转换失败，请检查EBK文件格式！"});
  EXPECT_TRUE(Exists(At("a.txt")));
  EXPECT_FALSE(Exists(At("c.txt")));
  EXPECT_TRUE(list.empty());
}

TEST_F(FileListJobTest, OneFileFailureShowsTheSourceTextsNameWithItsBlank) {
  const std::string source = AddJunk("坏.ebk") + " ";
  std::vector<std::string> list = {AddJunk("坏.ebk")};

  EXPECT_NE(ConvertPick(1, list, source, At("坏.txt") + " ", sink_), CONVERT_OK);

  // One blank from the format, one from the picker: two before the words that follow.
  EXPECT_EQ(sink_.messages, std::vector<std::string>{"文件 坏.ebk  转换失败，请检查EBK文件格式！"});
  EXPECT_TRUE(list.empty());
}

// The picker puts a blank behind each path. The Win32 file layer ignores it; elsewhere the job drops it.
TEST_F(FileListJobTest, PickersTrailingBlanksDoNoHarm) {
  const std::string source = AddBook("书.ebk2", "正文");
  std::vector<std::string> list = {source};

  EXPECT_EQ(ConvertPick(1, list, source + " ", At("书.txt") + " ", sink_), CONVERT_OK);

  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_EQ(Read(At("书.txt")), TextFileOf("正文"));
#ifndef _WIN32
  EXPECT_FALSE(Exists(At("书.txt ")));
#endif
}

// A count of 0 is what the dialog holds before any pick: typed texts are converted, not ignored.
TEST_F(FileListJobTest, TypedTextsConvertAsOneFileWhateverTheyName) {
  const std::string source = AddBook("typed.ebk", "typed");
  nativefiles::MakeFolder(At("out"));
  const std::string target = At("out") + nativefiles::kSeparator + "result";  // no ".txt" is added
  for (int count : {0, 1}) {
    std::vector<std::string> list = {AddBook("listed.ebk", "listed")};
    EXPECT_EQ(ConvertPick(count, list, source, target, sink_), CONVERT_OK) << count;
    EXPECT_EQ(Read(target), TextFileOf("typed")) << count;
    EXPECT_FALSE(Exists(At("listed.txt"))) << count;
    EXPECT_TRUE(list.empty());
  }
  std::vector<std::string> none;
  EXPECT_NE(ConvertPick(0, none, "missing.ebk", At("missing.txt"), sink_), CONVERT_OK);
  EXPECT_EQ(sink_.messages, std::vector<std::string>{"文件 missing.ebk 转换失败，请检查EBK文件格式！"});
}

// After a run over several files the list is empty but the count still says 3: nothing is converted.
TEST_F(FileListJobTest, CountAboveOneWithEmptyListConvertsNothing) {
  const std::string source = AddBook("a.ebk", "a");
  std::vector<std::string> list;
  EXPECT_EQ(ConvertPick(3, list, source + " ", At("a.txt") + " ", sink_), CONVERT_OK);
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_FALSE(Exists(At("a.txt")));
}

// a.ebk and a.ebk2 picked together both want a.txt: the later one must not replace the earlier's text.
TEST_F(FileListJobTest, TwoBooksSharingATextNameEachKeepTheirText) {
  std::vector<std::string> list = {AddBook("a.ebk", "earlier"), AddBook("a.ebk2", "later"), AddBook("A.book", "case")};
  EXPECT_EQ(ConvertPick(3, list, "", "", sink_), CONVERT_OK);
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_EQ(Read(At("a.txt")), TextFileOf("earlier"));
  EXPECT_EQ(Read(At("a (2).txt")), TextFileOf("later"));
  // Where case makes no difference A.txt is a.txt too, and the third book takes the next free number.
#ifdef _WIN32
  EXPECT_EQ(Read(At("A (3).txt")), TextFileOf("case"));
#else
  EXPECT_EQ(Read(At("A.txt")), TextFileOf("case"));
#endif
}

// The target field once showed a.txt twice where the run wrote a (2).txt: it must name each text the
// run writes, so the field is filled from the run's own numbering.
TEST_F(FileListJobTest, PickedTextsAreTheFilesTheRunWrites) {
  std::vector<std::string> list = {AddBook("a.ebk", "earlier"), AddBook("a.ebk2", "later"), AddBook("b.ebk", "b")};
  const std::vector<std::string> shown = PickedTexts(list);
  EXPECT_EQ(shown, (std::vector<std::string>{At("a.txt"), At("a (2).txt"), At("b.txt")}));
  EXPECT_EQ(ConvertPick(3, list, "", "", sink_), CONVERT_OK);
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(Read(shown[i]), TextFileOf(i == 0 ? "earlier" : i == 1 ? "later" : "b")) << shown[i];
}

}  // namespace
