// The converter's own entry, ConvertEbk2File, writes a text however deep its target lies: on Windows
// past the old path limit of 260 characters, where a narrow call refuses the path.
#include <gtest/gtest.h>

#include <string>

#include "base/file_system.h"
#include "base/path_rules.h"
#include "engine/converter.h"
#include "tests/support/deep_files.h"
#include "tests/support/ebk2_builder.h"

namespace {

// The temporary folder's own removal cannot reach below the old limit on Windows.
struct DeepTree {
  std::string top;
  ~DeepTree() { deepfiles::RemoveTree(top); }
};

TEST(DeepTargetTest, TextPastTheOldPathLimitIsWrittenWhole) {
  testsupport::TempDir dir;
  const std::string text = "深处的书。";
  testsupport::BookSpec recipe;
  recipe.blocks = {testsupport::Utf16Le(text)};
  const std::string book = dir / "a.ebk2";
  testsupport::WriteFile(book, testsupport::BuildBook(recipe));
  const DeepTree tree{dir / "deep"};
  const std::string folder = deepfiles::DeepFolder(tree.top, 300);
  std::string failedAt;
  ASSERT_EQ(CreateFolders(folder, failedAt), 0) << failedAt;
  const std::string target = JoinPath(folder, "a.txt");
  ASSERT_GT(deepfiles::CharacterCount(target), 300u);

  EXPECT_EQ(ConvertEbk2File(book.c_str(), target.c_str()), CONVERT_OK);
  EXPECT_EQ(deepfiles::Read(target), "\xFF\xFE" + testsupport::Utf16Le(text));
}

}  // namespace
