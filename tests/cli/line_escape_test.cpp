// Names printed in messages: each message stays on one line and shows bytes it cannot show as text.
#include "cli/line_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LineEscape, ControlsAndBytesThatAreNotUtf8AreEscapedEverythingElsePasses) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"书库/论语.ebk", "书库/论语.ebk"},
      {"C:\\books\\a.ebk", "C:\\books\\a.ebk"},  // a backslash is no escape of ours
      {"a\nb.ebk", "a\\nb.ebk"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"\xff.ebk", "\\xff.ebk"},                         // not a UTF-8 lead byte
      {"\xe4\xb9.ebk", "\\xe4\\xb9.ebk"},                 // a character cut short
      {"end\xe4\xb9", "end\\xe4\\xb9"},                   // ... at the very end
      {"\xc0\xaf", "\\xc0\\xaf"},                         // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},       // above U+10FFFF
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},                  // C1 control CSI: a terminal acts on it
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},           // U+1F600 passes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(EscapeForLine(c.name, NameBytes::Utf8), c.shown);
  }
}

TEST(LineEscape, DoubleByteCodePagesKeepTheirBytesButNotControls) {
  // GBK 论语 is D3 EF D3 EF: no UTF-8, yet a whole name in code page 936.
  EXPECT_EQ(EscapeForLine("\xd3\xef\xd3\xef.ebk", NameBytes::AnyNonControl), "\xd3\xef\xd3\xef.ebk");
  EXPECT_EQ(EscapeForLine("a\nb", NameBytes::AnyNonControl), "a\\nb");
}

}  // namespace
