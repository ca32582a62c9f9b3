// --encoding: the bytes each encoding writes for text whose UTF-16 is broken across and within blocks.
#include "tests/cli/cli_fixture.h"

#ifndef _WIN32
#include "tests/cli/run_on_terminal_posix.h"
#endif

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
      {"utf-16le", testsupport::kUtf16LeBom + raw},  // the blocks' bytes, untouched
      {"utf-8", utf8},
      {"utf-8-bom", testsupport::kUtf8Bom + utf8},
      // No byte-order mark; U+1F600 in four bytes, U+FFFD as 84 31 A4 37.
      {"gb18030", "\xBC\xD7\x94\x39\xFC\x36\xD2\xD2\x84\x31\xA4\x37\xB1\xFB\xB6\xA1\xCE\xEC\x84\x31\xA4\x37"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const auto run = Run({book, "--encoding", c.encoding});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(InDir("broken.txt")), c.expected);
  }
}

TEST_F(CliTest, EncodingNamesAreTakenInAnyCaseAndCommonSpellings) {
  const std::string book = WriteBook(InDir("a.ebk"), "甲");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"UTF-8", "甲"},           {"utf8", "甲"},           {"Utf8", "甲"},
      {"utf16le", Utf16Text("甲")}, {"UTF-16", Utf16Text("甲")}, {"UTF-16LE", Utf16Text("甲")},
      {"utf8bom", testsupport::kUtf8Bom + "甲"}, {"UTF-8-BOM", testsupport::kUtf8Bom + "甲"},
      {"gb18030", "\xBC\xD7"},   {"GB18030", "\xBC\xD7"},   {"gbk", "\xBC\xD7"}, {"GBK", "\xBC\xD7"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    const auto run = Run({book, "--encoding", name});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(InDir("a.txt")), expected);
  }
}

TEST_F(CliTest, TextGoesToStandardOutputWithOutputDash) {
  const std::string book = WriteBook(InDir("a.ebk"), "学而时习之\n不亦说乎");
  for (const auto& [encoding, expected] : std::vector<std::pair<std::string, std::string>>{
           {"utf-16le", Utf16Text("学而时习之\n不亦说乎")}, {"utf-8", "学而时习之\n不亦说乎"}}) {
    SCOPED_TRACE(encoding);
    const auto run = Run({book, "-o", "-", "--encoding", encoding, "-v"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Byte for byte: no line end translated, nothing but the text.
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, book + " -> standard output\n1 converted, 0 skipped, 0 failed\n");
    EXPECT_FALSE(Exists(InDir("a.txt")));
  }
}

}  // namespace

#ifndef _WIN32
namespace {

TEST_F(CliTest, Utf16IsRefusedOnATerminalWithAHint) {
  if (!Exists(kTerminalScript)) GTEST_SKIP() << "needs " << kTerminalScript;
  const std::string book = WriteBook(InDir("a.ebk"), "甲");

  const auto run = RunOnTerminal({Cli(), book, "-o", "-"}, InDir(""));

  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.out.find("use --encoding utf-8, or redirect it"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(testsupport::kUtf16LeBom), std::string::npos);
}

}  // namespace
#endif
