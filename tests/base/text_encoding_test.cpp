/*
 * Converts known texts between UTF-8 and the process's narrow encoding and compares the bytes. The
 * round trip runs everywhere, on Windows only under code page 936 or UTF-8. Exact bytes are then
 * pinned per platform: GBK pairs under 936, elsewhere what malformed UTF-8 turns into.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/text_encoding.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(TextEncodingTest, ChineseSurvivesTheRoundTrip) {
#ifdef _WIN32
  if (GetACP() != 936 && GetACP() != CP_UTF8) GTEST_SKIP() << "code page " << GetACP() << " has no Chinese";
#endif
  const std::string text = "书库\\淺 a.ebk";
  EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(text)), text);
  EXPECT_EQ(AnsiToUtf8(""), "");
}

#ifdef _WIN32
TEST(TextEncodingTest, Cp936BytesBecomeUtf8) {
  if (GetACP() != 936) GTEST_SKIP() << "needs code page 936, the process has " << GetACP();
  // The second byte of 淺 is 0x5C, the backslash: a conversion that took it for a separator would
  // break the name.
  EXPECT_EQ(AnsiToUtf8("D:\\\x9C\x5C\\\xCA\xE9\xBF\xE2"), "D:\\淺\\书库");
  EXPECT_EQ(Utf8ToAnsi("淺"), "\x9C\x5C");
}
#else
TEST(TextEncodingTest, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string_view input;
    std::string expected;
  } cases[] = {
      {"a\x80z", "a" + fffd + "z"},               // stray continuation byte
      {"a\xE4\xB8", "a" + fffd + fffd},           // sequence cut off at the end
      {"\xC0\xAF", fffd + fffd},                  // overlong '/'
      {"\xED\xA0\x80", fffd + fffd + fffd},       // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
      {"\xCA\xE9.ebk", fffd + fffd + ".ebk"},     // a GBK name on a UTF-8 system
      {"\xF0\x9F\x93\x96 书", "\xF0\x9F\x93\x96 书"},  // valid four-byte and three-byte sequences
  };
  // One U+FFFD stands for each bad byte, not each broken sequence: E4 B8 gives two, F4 90 80 80
  // four.
  for (const auto& c : cases) EXPECT_EQ(AnsiToUtf8(c.input), c.expected) << c.input;
}
#endif

}  // namespace
