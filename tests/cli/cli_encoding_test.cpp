// --encoding: the bytes each encoding writes for text whose UTF-16 is broken across and within blocks.
#include "tests/cli/cli_fixture.h"

namespace {

TEST_F(CliTest, EachEncodingWritesTheBlocksTextWithBrokenUnitsReplaced) {
  const std::string grin("\x3D\xD8\x00\xDE", 4);  // U+1F600 as a surrogate pair, little-endian
  testsupport::BookSpec recipe;
  recipe.blocks = {
      // The pair straddles the first two blocks.
      testsupport::Utf16Le("甲") + grin.substr(0, 2),
      // A high surrogate with no low one after it; then the block ends inside 丁.
      grin.substr(2) + testsupport::Utf16Le("乙") + grin.substr(0, 2) + testsupport::Utf16Le("丙丁").substr(0, 3),
      // The rest of 丁, then one byte too many at the very end.
      testsupport::Utf16Le("丙丁").substr(3) + testsupport::Utf16Le("戊") + "A",
  };
  std::string raw;
  for (const auto& block : recipe.blocks) raw += block;
  const std::string book = WriteBookSpec(InDir("broken.ebk"), recipe);
  const std::string utf8 = "甲\xF0\x9F\x98\x80乙\xEF\xBF\xBD丙丁戊\xEF\xBF\xBD";

  struct Case {
    const char* encoding;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"utf-16le", "\xFF\xFE" + raw},  // the blocks' bytes, untouched
      {"utf-8", utf8},
      {"utf-8-bom", "\xEF\xBB\xBF" + utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const auto run = Run({book, "--encoding", c.encoding});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(InDir("broken.txt")), c.expected);
  }
}

TEST_F(CliTest, Utf8OutputOfAFailingBookKeepsWhatWasWritten) {
  testsupport::BookSpec recipe;
  recipe.blocks = {testsupport::Utf16Le("学而"), testsupport::Utf16Le("时习")};
  std::string bytes = testsupport::BuildBook(recipe);
  const auto blocks = testsupport::LocateBlocks(bytes);
  bytes[blocks[1].filePosition + blocks[1].packedSize - 1] ^= 0x55;
  const std::string book = InDir("half.ebk");
  WriteBytes(book, bytes);

  const auto run = Run({book, "--encoding", "utf-8"});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "pagewisp-cli: " + book + ": the data is corrupt\n");
  EXPECT_EQ(ReadBytes(InDir("half.txt")), "学而");
}

}  // namespace
