// Line breaks of message-box texts, with a measure of our own: a Latin character is 1 wide, a
// Chinese one 2, as in a 9-point face.
#include "ui/readable/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Measure(std::wstring_view run) {
  int width = 0;
  for (wchar_t c : run) width += c >= 0x2E80 ? 2 : 1;
  return width;
}

bool IsWordCharacter(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

std::wstring WithoutSpaces(std::wstring_view text) {
  std::wstring kept;
  for (wchar_t c : text)
    if (c != L' ') kept.push_back(c);
  return kept;
}

TEST(LineBreaks, EndLinesWhereChineseTextMayBreak) {
  struct Case {
    const wchar_t* text;
    int width;
    std::vector<std::wstring> lines;
  };
  const Case cases[] = {
      {L"请检查EBK文件格式！", 8, {L"请检查", L"EBK文件", L"格式！"}},
      // No line starts with closing punctuation: the character before it goes along.
      {L"失败，请检查", 4, {L"失", L"败，", L"请检", L"查"}},
      // No line ends with opening punctuation.
      {L"书名（上）", 6, {L"书名", L"（上）"}},
      {L"“红楼梦”", 6, {L"“红楼", L"梦”"}},
      {L"/some/long/folder/name/x.ebk2", 12, {L"/some/long/", L"folder/name/", L"x.ebk2"}},
      {L"C:\\书库\\The Story of the Stone.ebk2", 12, {L"C:\\书库\\The", L"Story of the", L"Stone.ebk2"}},
      // An extension keeps the character before it.
      {L"没有这本书.ebk2 转换", 12, {L"没有这本", L"书.ebk2 转换"}},
      {L"well-known words", 7, {L"well-", L"known", L"words"}},
      // The spaces where a line ends belong to neither line.
      {L"a  b", 1, {L"a", L"b"}},
      // A word wider than a line is cut where the room ends.
      {L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
      {L"一\r\n二\n\n三", 40, {L"一", L"二", L"", L"三"}},
      {L"", 10, {L""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", case " << (&c - cases));
    EXPECT_EQ(BreakLines(c.text, c.width, Measure), c.lines);
  }
}

// At every width, each line of the program's failure messages fits, no Latin word is parted, no line
// starts with closing punctuation or ends with opening punctuation, and nothing but spaces is lost.
TEST(LineBreaks, KeepTheRulesAtEveryWidth) {
  const std::wstring closing = L"，。！？、；：）」』", opening = L"（「『";
  for (const wchar_t* text : {L"文件 /some/long/folder/name/没有这本书.ebk2 转换失败，请检查EBK文件格式！",
                              L"文件C:\\书库\\红楼梦（The Story of the Stone）.ebk2转换失败，请检查EBK文件格式！",
                              L"文件 C:\\书库\\一个书名长到要折成好几行的书，连同它的「副标题」.ebk2 转换失败，请检查EBK文件格式！"}) {
    for (int width = 12; width <= 80; ++width) {
      SCOPED_TRACE(testing::Message() << "width " << width);
      const std::vector<std::wstring> lines = BreakLines(text, width, Measure);
      std::wstring joined;
      std::size_t at = 0;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        ASSERT_FALSE(line.empty());
        EXPECT_LE(Measure(line), width);
        joined += line;
        const std::size_t start = std::wstring_view(text).find(line, at);
        ASSERT_NE(start, std::wstring::npos);
        at = start + line.size();
        if (i == 0) continue;
        const std::wstring& before = lines[i - 1];
        EXPECT_FALSE(IsWordCharacter(text[start - 1]) && IsWordCharacter(text[start])) << "parted word";
        EXPECT_EQ(closing.find(line.front()), std::wstring::npos) << "line starts with U+" << std::hex << static_cast<int>(line.front());
        EXPECT_EQ(opening.find(before.back()), std::wstring::npos) << "line ends with U+" << std::hex << static_cast<int>(before.back());
      }
      EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(text));
    }
  }
}

}  // namespace
