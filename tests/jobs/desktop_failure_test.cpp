// What a failed book leaves in the desktop program's two jobs: an older text of its name stays as it
// was; where there was none, the text begun (FF FE and the blocks before the failing one) is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/folder_enumeration.h"
#include "base/path_rules.h"
#include "engine/converter.h"
#include "jobs/directory_job.h"
#include "jobs/file_list_job.h"
#include "tests/jobs/native_files.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

using nativefiles::Exists;
using nativefiles::Read;
using nativefiles::TextFileOf;
using nativefiles::Write;

// Its first block reads, its second is no zlib stream.
std::string DamagedBook() {
  testsupport::BookSpec recipe;
  recipe.packedBlocks = std::vector<std::string>{testsupport::Deflate(testsupport::Utf16Le("丙一")), "not zlib"};
  return testsupport::BuildBook(recipe);
}

const std::string kBegunText = testsupport::kUtf16LeBom + testsupport::Utf16Le("丙一");

class DesktopFailureTest : public ::testing::TestWithParam<bool> {
protected:
  bool OlderTextStands() const { return GetParam(); }

  // a.ebk2 and c.ebk2 (damaged) in books/, with or without an older c.txt where the run writes.
  void SetUp() override {
    nativefiles::MakeFolder(books_);
    Write(JoinPath(books_, "a.ebk2"), nativefiles::BookOf("甲"));
    Write(JoinPath(books_, "c.ebk2"), DamagedBook());
  }

  void CheckTexts(const std::string& folder) const {
    EXPECT_EQ(Read(JoinPath(folder, "a.txt")), TextFileOf("甲"));
    EXPECT_EQ(Read(JoinPath(folder, "c.txt")), OlderTextStands() ? std::string("older text") : kBegunText);
  }

  testsupport::TempDir dir_;
  std::string books_ = JoinPath(dir_.path(), "books");
  RecordingSink sink_;
};

TEST_P(DesktopFailureTest, PickOfTwo) {
  if (OlderTextStands()) Write(JoinPath(books_, "c.txt"), "older text");
  std::vector<std::string> picked = {JoinPath(books_, "a.ebk2"), JoinPath(books_, "c.ebk2")};

  EXPECT_EQ(ConvertPick(2, picked, "", "", sink_), CONVERT_ERR_DATA);

  EXPECT_EQ(sink_.messages, std::vector<std::string>{"文件c.ebk2转换失败，请检查EBK文件格式！"});
  CheckTexts(books_);
  EXPECT_EQ(NamesIn(books_).size(), 4u) << "a temporary file was left";
}

TEST_P(DesktopFailureTest, DirectoryMode) {
  const std::string texts = JoinPath(dir_.path(), "texts");
  nativefiles::MakeFolder(texts);
  if (OlderTextStands()) Write(JoinPath(texts, "c.txt"), "older text");

  // The listing's order decides whether a.ebk2 comes before the failure; c.txt is checked either way.
  const int result = ConvertFolder(books_, texts, sink_);

  EXPECT_EQ(result, CONVERT_ERR_DATA);
  EXPECT_EQ(sink_.messages, std::vector<std::string>{"文件 " + JoinPath(books_, "c.ebk2") + " 转换失败，请检查EBK文件格式！"});
  EXPECT_EQ(Read(JoinPath(texts, "c.txt")), OlderTextStands() ? std::string("older text") : kBegunText);
  if (Exists(JoinPath(texts, "a.txt"))) {
    EXPECT_EQ(Read(JoinPath(texts, "a.txt")), TextFileOf("甲"));
  }
  EXPECT_LE(NamesIn(texts).size(), 2u) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(OlderText, DesktopFailureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Stands" : "None"; });

}  // namespace
