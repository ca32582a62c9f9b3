// The dialog-template reader and rewriter on templates made here: both layouts, names and ordinals,
// creation data, every way of being cut short, and a rewritten face that the dialog manager takes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/readable/dialog_template_win.h"

namespace {

// Writes a template as the resource compiler does, little-endian, items on 4-byte boundaries.
class TemplateBytes {
public:
  TemplateBytes& Word(std::uint32_t value) {
    m_bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    m_bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    return *this;
  }
  TemplateBytes& Dword(std::uint32_t value) { return Word(value & 0xFFFF).Word(value >> 16); }
  TemplateBytes& Byte(unsigned char value) {
    m_bytes.push_back(value);
    return *this;
  }
  TemplateBytes& String(const std::wstring& text) {
    for (wchar_t c : text) Word(static_cast<std::uint16_t>(c));
    return Word(0);
  }
  TemplateBytes& Ordinal(std::uint16_t value) { return Word(0xFFFF).Word(value); }
  TemplateBytes& Align() {
    while (m_bytes.size() % 4) m_bytes.push_back(0);
    return *this;
  }
  const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
  std::vector<unsigned char> m_bytes;
};

constexpr std::uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | DS_SETFONT;
constexpr std::uint32_t kItemStyle = WS_CHILD | WS_VISIBLE;

// An extended template: a button by ordinal class, a control by class name with two bytes of creation
// data, and an icon static whose title is an ordinal.
std::vector<unsigned char> ExtendedTemplate() {
  TemplateBytes t;
  t.Word(1).Word(0xFFFF).Dword(7).Dword(WS_EX_APPWINDOW).Dword(kDialogStyle).Word(3);
  t.Word(10).Word(20).Word(200).Word(100).Word(0).Word(0).String(L"转换工具");
  t.Word(9).Word(FW_BOLD).Byte(1).Byte(GB2312_CHARSET).String(L"宋体");
  t.Align().Dword(0).Dword(0).Dword(kItemStyle | BS_PUSHBUTTON).Word(5).Word(6).Word(50).Word(14).Dword(IDOK);
  t.Ordinal(0x80).String(L"转换").Word(0);
  t.Align().Dword(0).Dword(WS_EX_CLIENTEDGE).Dword(kItemStyle).Word(5).Word(30).Word(80).Word(12).Dword(1001);
  t.String(L"Edit").String(L"abc").Word(2).Byte(0xAB).Byte(0xCD);
  t.Align().Dword(0).Dword(0).Dword(kItemStyle | SS_ICON).Word(7).Word(7).Word(20).Word(20).Dword(0xFFFFFFFF);
  t.Ordinal(0x82).Ordinal(128).Word(0);
  return t.Bytes();
}

// The plain layout: no help ids, no weight, italic or character set, 16-bit item ids.
std::vector<unsigned char> PlainTemplate() {
  TemplateBytes t;
  t.Dword(kDialogStyle).Dword(0).Word(2).Word(0).Word(0).Word(120).Word(60);
  t.Ordinal(0x10).String(L"MyClass").String(L"关于");
  t.Word(8).String(L"MS Shell Dlg");
  t.Align().Dword(kItemStyle | SS_LEFT).Dword(0).Word(1).Word(2).Word(100).Word(8).Word(static_cast<std::uint16_t>(-1));
  t.Ordinal(0x82).String(L"Pagewisp 1.1 版").Word(0);
  t.Align().Dword(kItemStyle | BS_DEFPUSHBUTTON).Dword(0).Word(60).Word(40).Word(50).Word(14).Word(IDOK);
  t.Ordinal(0x80).String(L"确定").Word(0);
  return t.Bytes();
}

TEST(DialogTemplate, ReadsEveryFieldOfBothLayouts) {
  const std::vector<unsigned char> extendedBytes = ExtendedTemplate();
  const std::optional<DialogTemplate> extended = ReadDialogTemplate(extendedBytes);
  ASSERT_TRUE(extended);
  EXPECT_TRUE(extended->extended);
  EXPECT_EQ(extended->style, kDialogStyle);
  EXPECT_EQ(extended->exStyle, static_cast<std::uint32_t>(WS_EX_APPWINDOW));
  EXPECT_EQ((std::vector<short>{extended->x, extended->y, extended->cx, extended->cy}),
            (std::vector<short>{10, 20, 200, 100}));
  EXPECT_EQ(extended->title, L"转换工具");
  EXPECT_EQ((std::vector<int>{extended->pointSize, extended->weight, extended->italic, extended->charset}),
            (std::vector<int>{9, FW_BOLD, 1, GB2312_CHARSET}));
  EXPECT_EQ(extended->face, L"宋体");
  ASSERT_EQ(extended->items.size(), 3u);
  EXPECT_EQ(extended->items[0].windowClass, L"#128");
  EXPECT_EQ(extended->items[0].title, L"转换");
  EXPECT_EQ(extended->items[0].id, IDOK);
  EXPECT_EQ(extended->items[1].windowClass, L"Edit");
  EXPECT_EQ(extended->items[1].exStyle, static_cast<std::uint32_t>(WS_EX_CLIENTEDGE));
  EXPECT_EQ((std::vector<short>{extended->items[1].x, extended->items[1].y, extended->items[1].cx, extended->items[1].cy}),
            (std::vector<short>{5, 30, 80, 12}));
  EXPECT_EQ(extended->items[2].title, L"#128");  // after the creation data of the one before
  EXPECT_TRUE(extended->items[2].titleIsOrdinal);
  EXPECT_EQ(extended->items[2].id, -1);
  EXPECT_EQ(TemplateTexts(*extended), L"转换工具转换abc");  // the icon's ordinal is no text

  const std::vector<unsigned char> plainBytes = PlainTemplate();
  const std::optional<DialogTemplate> plain = ReadDialogTemplate(plainBytes);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->extended);
  EXPECT_EQ(plain->menu, L"#16");
  EXPECT_EQ(plain->windowClass, L"MyClass");
  EXPECT_EQ(plain->title, L"关于");
  EXPECT_EQ(plain->pointSize, 8);
  EXPECT_EQ(plain->face, L"MS Shell Dlg");
  ASSERT_EQ(plain->items.size(), 2u);
  EXPECT_EQ(plain->items[0].id, -1);
  EXPECT_EQ(plain->items[0].style, kItemStyle | SS_LEFT);
  EXPECT_EQ(plain->items[1].title, L"确定");
  EXPECT_EQ(plain->items[1].id, IDOK);
}

TEST(DialogTemplate, RefusesEveryTemplateCutShort) {
  for (const std::vector<unsigned char>& whole : {ExtendedTemplate(), PlainTemplate()}) {
    for (std::size_t size = 0; size < whole.size(); ++size) {
      // A copy of exactly that size, so that a read past it is one past the buffer.
      const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_FALSE(ReadDialogTemplate(cut)) << size << " of " << whole.size() << " bytes";
    }
  }
  // An item count beyond the items there are.
  std::vector<unsigned char> counted = PlainTemplate();
  counted[8] = 3;
  EXPECT_FALSE(ReadDialogTemplate(counted));
}

TEST(DialogTemplate, NewFaceKeepsEverythingElse) {
  for (const std::vector<unsigned char>& bytes : {ExtendedTemplate(), PlainTemplate()}) {
    const DialogTemplate before = *ReadDialogTemplate(bytes);
    // Faces of every length modulo 4, so that the padding before the items takes each size.
    for (const std::wstring face : {L"A", L"AB", L"ABC", L"WenQuanYi Zen Hei Sharp"}) {
      SCOPED_TRACE(std::string(face.begin(), face.end()));
      const std::vector<DWORD> made = TemplateWithFace(bytes, before, face);
      ASSERT_FALSE(made.empty());
      const auto* first = reinterpret_cast<const unsigned char*>(made.data());
      const std::optional<DialogTemplate> after = ReadDialogTemplate({first, made.size() * sizeof(DWORD)});
      ASSERT_TRUE(after);
      EXPECT_EQ(after->face, face);
      EXPECT_EQ(after->itemsOffset % 4, 0u);
      EXPECT_EQ(after->title, before.title);
      EXPECT_EQ(after->pointSize, before.pointSize);
      ASSERT_EQ(after->items.size(), before.items.size());
      for (std::size_t i = 0; i < before.items.size(); ++i) {
        EXPECT_EQ(after->items[i].style, before.items[i].style);
        EXPECT_EQ(after->items[i].id, before.items[i].id);
        EXPECT_EQ(after->items[i].windowClass, before.items[i].windowClass);
        EXPECT_EQ(after->items[i].title, before.items[i].title);
        EXPECT_EQ(after->items[i].cx, before.items[i].cx);
      }
    }
  }
  // A template that names no font has no face to replace.
  std::vector<unsigned char> fontless = PlainTemplate();
  const DialogTemplate read = *ReadDialogTemplate(fontless);
  DialogTemplate withoutFont = read;
  withoutFont.style &= ~static_cast<std::uint32_t>(DS_SETFONT);
  EXPECT_TRUE(TemplateWithFace(fontless, withoutFont, L"Arial").empty());
}

TEST(DialogTemplate, DialogManagerMakesTheRewrittenTemplate) {
  const std::vector<unsigned char> bytes = ExtendedTemplate();
  const std::vector<DWORD> made = TemplateWithFace(bytes, *ReadDialogTemplate(bytes), L"Tahoma");
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(made.data()),
                                           nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(dialog, nullptr);
  wchar_t text[32] = {};
  GetDlgItemTextW(dialog, IDOK, text, 32);
  EXPECT_EQ(std::wstring(text), L"转换");
  GetDlgItemTextW(dialog, 1001, text, 32);
  EXPECT_EQ(std::wstring(text), L"abc");
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof(font), &font);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  DestroyWindow(dialog);
}

}  // namespace
