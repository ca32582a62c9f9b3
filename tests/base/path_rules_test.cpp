#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_rules.h"
#include "base/path_syntax.h"
#include "base/text_encoding.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

enum class Rule { FileNameOf, MakeTextFileName, JoinPath, ParentFolder };

// Written with backslashes and in UTF-8; each syntax's test turns them into its own bytes.
struct Case {
  Rule rule;
  std::string_view input;
  std::string_view name;  // JoinPath only
  std::string_view expected;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> kCases = {
      {Rule::MakeTextFileName, "D:\\书库\\三国演义.ebk", "", "D:\\书库\\三国演义.txt"},
      {Rule::MakeTextFileName, "D:\\书库\\a.b.EBK2", "", "D:\\书库\\a.b.txt"},
      {Rule::MakeTextFileName, "D:\\my.books\\book.ebk", "", "D:\\my.books\\book.txt"},
      {Rule::MakeTextFileName, "三国演义.ebk2", "", "三国演义.txt"},
      {Rule::MakeTextFileName, ".ebk", "", ".txt"},
      // Without a dot in the file name the whole name is kept; a folder's dot is no extension.
      {Rule::MakeTextFileName, "readme", "", "readme.txt"},
      {Rule::MakeTextFileName, "D:\\my.books\\readme", "", "D:\\my.books\\readme.txt"},
      // In code page 936 the name ends in the byte 0x5C: taking it for a separator would hide the dot.
      {Rule::MakeTextFileName, "D:\\x.淺", "", "D:\\x.txt"},
      {Rule::FileNameOf, "D:\\书库\\三国演义.ebk", "", "三国演义.ebk"},
      {Rule::FileNameOf, "book.ebk", "", "book.ebk"},
      {Rule::FileNameOf, "D:\\书库\\", "", ""},
      {Rule::FileNameOf, "D:\\淺", "", "淺"},
      {Rule::JoinPath, "D:\\书库", "a.txt", "D:\\书库\\a.txt"},
      {Rule::JoinPath, "C:\\", "a.txt", "C:\\a.txt"},
      {Rule::JoinPath, "D:\\淺", "a.txt", "D:\\淺\\a.txt"},
      {Rule::ParentFolder, "D:\\书库\\三国演义", "", "D:\\书库"},
      // A folder written with separators at its end is the same folder.
      {Rule::ParentFolder, "D:\\书库\\三国演义\\", "", "D:\\书库"},
      {Rule::ParentFolder, "D:\\书库\\\\", "", "D:"},
      // No separator, or only the root's: nothing above to create.
      {Rule::ParentFolder, "书库", "", ""},
      {Rule::ParentFolder, "\\书库", "", ""},
      {Rule::ParentFolder, "\\", "", ""},
      {Rule::ParentFolder, "", "", ""},
      // 0x5C closing a double-byte character is no separator: the last component is all of 淺a.
      {Rule::ParentFolder, "D:\\x\\淺a", "", "D:\\x"},
      {Rule::ParentFolder, "D:\\淺\\a", "", "D:\\淺"},
  };
  return kCases;
}

// Rewrites a case's text into one syntax: its separator and its encoding of the Chinese names.
using Encoder = std::string (*)(std::string_view);

std::string Apply(Rule rule, const std::string& input, const std::string& name, const PathSyntax* syntax) {
  switch (rule) {
    case Rule::FileNameOf:
      return syntax ? FileNameOf(input, *syntax) : FileNameOf(input);
    case Rule::MakeTextFileName:
      return syntax ? MakeTextFileName(input, *syntax) : MakeTextFileName(input);
    case Rule::JoinPath:
      return syntax ? JoinPath(input, name, *syntax) : JoinPath(input, name);
    case Rule::ParentFolder:
      return syntax ? ParentFolder(input, *syntax) : ParentFolder(input);
  }
  return {};
}

void CheckTable(Encoder encode, const PathSyntax* syntax) {
  for (const Case& c : Cases()) {
    const std::string input = encode(c.input);
    const std::string name = encode(c.name);
    EXPECT_EQ(Apply(c.rule, input, name, syntax), encode(c.expected))
        << "rule " << static_cast<int>(c.rule) << " on " << c.input << " / " << c.name;
  }
}

std::string ToCp936(std::string_view utf8) {
  static const std::map<std::string, std::string, std::less<>> kGbk = {
      {"书库", "\xCA\xE9\xBF\xE2"}, {"三国演义", "\xC8\xFD\xB9\xFA\xD1\xDD\xD2\xE5"}, {"淺", "\x9C\x5C"}};
  std::string text(utf8);
  for (const auto& [from, to] : kGbk) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

std::string ToNative(std::string_view utf8) {
  std::string text = Utf8ToAnsi(utf8);
  for (char& c : text) {
    if (c == '\\') c = NativePathSyntax().separator;
  }
  return text;
}

TEST(PathRulesTest, Cp936TableHoldsOnEveryPlatform) {
  const PathSyntax cp936 = Cp936PathSyntax();
  CheckTable(&ToCp936, &cp936);
}

TEST(PathRulesTest, NativeRulesFollowTheSameTable) { CheckTable(&ToNative, nullptr); }

TEST(PathRulesTest, Cp936TakesWholeCharactersOnly) {
  const PathSyntax cp936 = Cp936PathSyntax();
  // The forward slash is no separator there.
  EXPECT_EQ(FileNameOf("D:/a/b.ebk", cp936), "D:/a/b.ebk");
  EXPECT_EQ(JoinPath("D:/a", "b.txt", cp936), "D:/a\\b.txt");
  // A lead byte swallows the backslash behind it; a lead byte at the very end stands alone.
  EXPECT_EQ(FileNameOf("D:\\x\x81\\", cp936), "x\x81\\");
  EXPECT_EQ(FileNameOf("D:\\x\x81", cp936), "x\x81");
  EXPECT_EQ(JoinPath("D:\\x\x81", "a.txt", cp936), "D:\\x\x81\\a.txt");
  // Bytes below 0x81 lead nothing, so the backslash after 0x80 separates.
  EXPECT_EQ(FileNameOf("D:\\x\x80\\a", cp936), "a");
}

#ifdef _WIN32
TEST(PathRulesTest, NativeRulesUseTheActiveCodePagesLeadBytes) {
  if (GetACP() != 936) GTEST_SKIP() << "needs code page 936, the process has " << GetACP();
  EXPECT_EQ(FileNameOf("D:\\\x9C\x5C"), "\x9C\x5C");
  EXPECT_EQ(JoinPath("D:\\\x9C\x5C", "a.txt"), "D:\\\x9C\x5C\\a.txt");
  EXPECT_EQ(MakeTextFileName("D:\\x.\x9C\x5C"), "D:\\x.txt");
  // The forward slash is no separator on Windows either.
  EXPECT_EQ(FileNameOf("D:/a/b.ebk"), "D:/a/b.ebk");
}
#endif

}  // namespace
