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
    EXPECT_EQ(EscapeForLine(c.name, NameBytes::Utf8, Backslash::Separator), c.shown);
  }
}

TEST(LineEscape, DoubleByteCodePagesKeepTheirBytesButNotControls) {
  // GBK 论语 is D3 EF D3 EF: no UTF-8, yet a whole name in code page 936.
  EXPECT_EQ(EscapeForLine("\xd3\xef\xd3\xef.ebk", NameBytes::AnyNonControl, Backslash::Separator),
            "\xd3\xef\xd3\xef.ebk");
  EXPECT_EQ(EscapeForLine("a\nb", NameBytes::AnyNonControl, Backslash::Separator), "a\\nb");
}

TEST(LineEscape, NoTwoNamesShowAlikeAndNothingInvisibleReordersALine) {
  struct Case {
    std::string name;
    std::string shown;  // with a doubled backslash (POSIX)
    std::string shownOnWindows;  // with the backslash as separator
  };
  const std::vector<Case> cases = {
      // A literal backslash cannot be taken for an escape, nor an escape for a name.
      {"a\\x1b.ebk2", "a\\\\x1b.ebk2", "a\\x1b.ebk2"},
      {"a\x1b.ebk2", "a\\x1b.ebk2", "a\\x1b.ebk2"},
      {"C:\\books\\a.ebk", "C:\\\\books\\\\a.ebk", "C:\\books\\a.ebk"},
      {"a\\u{202e}", "a\\\\u{202e}", "a\\u{202e}"},
      // Bidirectional controls: a name must not read backwards.
      {"evil\u202Etxt.ebk2", "evil\\u{202e}txt.ebk2", "evil\\u{202e}txt.ebk2"},
      {"\u200E\u200F\u061C", "\\u{200e}\\u{200f}\\u{061c}", "\\u{200e}\\u{200f}\\u{061c}"},
      {"\u202A\u202B\u202C\u202D", "\\u{202a}\\u{202b}\\u{202c}\\u{202d}",
       "\\u{202a}\\u{202b}\\u{202c}\\u{202d}"},
      {"\u2066\u2067\u2068\u2069", "\\u{2066}\\u{2067}\\u{2068}\\u{2069}",
       "\\u{2066}\\u{2067}\\u{2068}\\u{2069}"},
      // Zero-width and other invisible characters: a name must not hide in another's look.
      {"a\u200Bb\u200Cc\u200Dd\u2060e\uFEFF", "a\\u{200b}b\\u{200c}c\\u{200d}d\\u{2060}e\\u{feff}",
       "a\\u{200b}b\\u{200c}c\\u{200d}d\\u{2060}e\\u{feff}"},
      {"soft\u00ADhyphen\u2028", "soft\\u{00ad}hyphen\\u{2028}", "soft\\u{00ad}hyphen\\u{2028}"},
      {"tag\U000E0041", "tag\\u{e0041}", "tag\\u{e0041}"},
      // Letters of every script and visible symbols stay.
      {"论语·学而.ebk", "论语·学而.ebk", "论语·学而.ebk"},
      {"こころ　夏目漱石.ebk2", "こころ　夏目漱石.ebk2", "こころ　夏目漱石.ebk2"},
      {"한국어.ebk", "한국어.ebk", "한국어.ebk"},
      {"עברית العربية.ebk", "עברית العربية.ebk", "עברית العربية.ebk"},  // right-to-left letters themselves
      {"Ελληνικά – Русский.ebk", "Ελληνικά – Русский.ebk", "Ελληνικά – Русский.ebk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(EscapeForLine(c.name, NameBytes::Utf8, Backslash::Doubled), c.shown);
    EXPECT_EQ(EscapeForLine(c.name, NameBytes::Utf8, Backslash::Separator), c.shownOnWindows);
  }
  // Every name above shows differently from every other (with the doubled backslash).
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::size_t k = i + 1; k < cases.size(); ++k) EXPECT_NE(cases[i].shown, cases[k].shown);
  }
}

}  // namespace
