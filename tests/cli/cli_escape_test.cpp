// Names in messages as a process prints them: no two names show alike, and none can reorder a line.
#include "tests/cli/cli_fixture.h"

namespace {

TEST_F(CliTest, NamesThatWouldShowAlikeOrReadBackwardsAreEscapedApart) {
  struct Case {
    std::string name;
    std::string shown;
  };
  std::vector<Case> cases = {
      {"evil\u202Etxt.ebk2", "evil\\u{202e}txt.ebk2"},   // would read "evil2kbe.txt"
      {"zero\u200Bwidth.ebk2", "zero\\u{200b}width.ebk2"},  // would look like "zerowidth.ebk2"
      {"论语·学而.ebk2", "论语·学而.ebk2"},
  };
#ifndef _WIN32
  // A literal backslash beside the escape it would otherwise look like.
  cases.push_back({"a\\x1b.ebk2", "a\\\\x1b.ebk2"});
  cases.push_back({"a\x1b.ebk2", "a\\x1b.ebk2"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    WriteBytes(InDir(c.name), "not a book");
    const auto run = Run({InDir(c.name)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(FirstLine(run.err), "pagewisp-cli: " + InDir(c.shown) +
                                      ": not an EBK2 book: the file is shorter than the 104-byte header "
                                      "(it looks like plain text)");
  }
}

}  // namespace
