#include "engine/converter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ebk2_builder.h"

namespace {

using testsupport::BookSpec;
using testsupport::BuildBook;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Utf16Le;
using testsupport::WriteFile;

const std::string kBom = "\xFF\xFE";

TEST(ConvertEbk2File, WritesByteOrderMarkAndBlocksInTableOrder) {
  TempDir dir;
  BookSpec spec;
  spec.blocks = {Utf16Le("道可道，"), Utf16Le("非常道。"), Utf16Le("名可名")};
  spec.reverseBlockOrder = true;
  spec.gapBytes = "unreferenced";
  WriteFile(dir / "book.ebk2", BuildBook(spec));
  ASSERT_EQ(ConvertEbk2File((dir / "book.ebk2").c_str(), (dir / "book.txt").c_str()), CONVERT_OK);
  EXPECT_EQ(ReadFile(dir / "book.txt"), kBom + Utf16Le("道可道，非常道。名可名"));
}

}  // namespace
