// The resources as compiled: dialog templates read back item by item with the program's own reader
// (the resource compiler's shorthand forms are known to drop styles), the strings and the version block.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/readable/dialog_template_win.h"
#include "ui/resource.h"

namespace {

// What an item should be.
struct Item {
  // The tables below fill these fields by position, so their order must not change. Styles are
  // compared whole: an extra bit fails just as a missing one does.
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  // In dialog units, as the template stores them, not in pixels.
  short x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::wstring windowClass;  // "#128" for ordinals
  // Text, or "#" and a number where the template names a resource by ordinal, as the about box's
  // icon does.
  std::wstring title;
};

// The template as the program reads it when it makes a dialog with a readable face.
DialogTemplate LoadTemplate(int id) {
  // The null name means the running test executable, so the resources have to be linked into it.
  const std::optional<DialogTemplate> read =
      ReadDialogTemplate(DialogResource(GetModuleHandleW(nullptr), static_cast<UINT>(id)));
  // ASSERT needs a function that returns void. GoogleTest reports the exception as a failure of
  // the test that called.
  if (!read) throw std::runtime_error("no template, or one cut short");
  return *read;
}

// The main dialog's target browse button is listed with WS_CHILD alone, because it starts hidden.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
const std::wstring kButton = L"#128", kEdit = L"#129", kStatic = L"#130";

// The compiler may write a system class by name or by number; both make the same control.
std::wstring ClassOrdinal(std::wstring name) {
  // Window class names ignore case, so "Button" and "BUTTON" both become "#128". A name already
  // given as "#128" passes through unchanged.
  for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
  if (name == L"BUTTON") return L"#128";
  if (name == L"EDIT") return L"#129";
  if (name == L"STATIC") return L"#130";
  return name;
}

void ExpectItems(const DialogTemplate& t, const std::vector<Item>& expected) {
  // Stops before t.items[i] could run past the end. It leaves only this helper, not the calling
  // test.
  ASSERT_EQ(t.items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const DialogItem& got = t.items[i];
    const Item& want = expected[i];
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(ClassOrdinal(got.windowClass), want.windowClass);
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.style, want.style) << std::hex << got.style << " vs " << want.style;
    EXPECT_EQ(got.exStyle, want.exStyle);
    // Compared as one vector, so a failure prints the whole rectangle and not a single number.
    EXPECT_EQ((std::vector<short>{got.x, got.y, got.cx, got.cy}), (std::vector<short>{want.x, want.y, want.cx, want.cy}));
  }
}

TEST(Resources, MainDialogTemplateKeepsEveryStyleAndPlace) {
  const DialogTemplate t = LoadTemplate(IDD_CONVERTER_DIALOG);
  // Only the extended form of a template carries the weight, italic and charset checked below.
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.style, static_cast<std::uint32_t>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(t.exStyle, static_cast<std::uint32_t>(WS_EX_APPWINDOW));
  EXPECT_EQ((std::vector<short>{t.x, t.y, t.cx, t.cy}), (std::vector<short>{0, 0, 320, 106}));
  EXPECT_EQ(t.title, L"Pagewisp转换工具");
  EXPECT_EQ(t.face, L"宋体");
  EXPECT_EQ((std::vector<int>{t.pointSize, t.weight, t.italic, t.charset}), (std::vector<int>{9, 0, 0, 1}));
  const std::uint32_t edit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  // Items are compared by position. Their order in the template is also the Tab order, so swapping
  // two rows here means a change the user feels.
  ExpectItems(t, {
                     {kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 209, 85, 50, 14, IDOK, kButton, L"转换"},
                     {kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 263, 85, 50, 14, IDCANCEL, kButton, L"退出"},
                     {kChild | WS_GROUP | SS_RIGHT, 0, 7, 28, 73, 8, IDC_SOURCE_LABEL, kStatic, L"选择要转换的文件："},
                     {edit, 0, 89, 26, 165, 15, IDC_SOURCE_PATH, kEdit, L""},
                     {kChild | WS_TABSTOP, 0, 261, 25, 42, 14, IDC_BROWSE_SOURCE, kButton, L"浏览"},
                     {kChild | WS_GROUP | SS_RIGHT, 0, 7, 50, 73, 8, IDC_TARGET_LABEL, kStatic, L"转换输出的文件："},
                     {edit, 0, 89, 45, 165, 15, IDC_TARGET_PATH, kEdit, L""},
                     {WS_CHILD | WS_TABSTOP, 0, 262, 45, 42, 14, IDC_BROWSE_TARGET, kButton, L"浏览"},
                     {kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 248, 69, 56, 10, IDC_BY_DIRECTORY, kButton, L"按目录转换"},
                 });
}

TEST(Resources, AboutBoxTemplateKeepsEveryStyleAndPlace) {
  const DialogTemplate t = LoadTemplate(IDD_ABOUTBOX);
  EXPECT_EQ(t.style, static_cast<std::uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(t.exStyle, 0u);
  EXPECT_EQ((std::vector<short>{t.x, t.y, t.cx, t.cy}), (std::vector<short>{0, 0, 234, 67}));
  EXPECT_EQ(t.title, L"关于 Pagewisp");
  EXPECT_EQ(t.face, L"宋体");
  EXPECT_EQ(t.pointSize, 9);
  // Has to come before the table, which itself reads items[2] and items[3]; the count check inside
  // ExpectItems would be too late.
  ASSERT_EQ(t.items.size(), 4u);
  ExpectItems(t, {
                     {kChild | SS_ICON, 0, 7, 7, 20, 20, IDC_STATIC, kStatic, L"#128"},
                     {kChild | WS_GROUP | SS_NOPREFIX, 0, 40, 10, 119, 8, IDC_STATIC, kStatic, L"Pagewisp 1.1 版"},
                     {kChild | WS_GROUP, 0, 40, 25, 119, 8, IDC_STATIC, kStatic, t.items[2].title},
                     {kChild | WS_GROUP, 0, 40, 42, 119, 8, IDC_STATIC, kStatic, t.items[3].title},
                 });
  // The table takes these two titles from the template itself, so there they match whatever they
  // say. That they hold some text is checked only here.
  EXPECT_FALSE(t.items[2].title.empty());
  EXPECT_FALSE(t.items[3].title.empty());
}

TEST(Resources, StringsAndIconAreThere) {
  HMODULE module = GetModuleHandleW(nullptr);
  const std::vector<std::pair<UINT, std::wstring>> strings = {
      {IDS_ABOUTBOX, L"关于 Pagewisp(&A)..."}, {IDS_CONVERT_SUCCEEDED, L"文件转换成功！"}, {IDS_CONVERT_FAILED, L"文件转换失败!"}};
  for (const auto& [id, text] : strings) {
    const wchar_t* loaded = nullptr;
    // With a buffer size of 0 LoadStringW copies nothing: it stores a pointer to the resource
    // itself in loaded and returns the length. That text need not end in a null, so the string is
    // built from the length.
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&loaded), 0);
    EXPECT_EQ(std::wstring(loaded, static_cast<std::size_t>(length > 0 ? length : 0)), text);
  }
  // One 32 x 32 image in 16 colours, 744 bytes.
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  // Points into the loaded module, so there is nothing to free.
  const auto* dir = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
  // The count is a little-endian word at offset 4: bytes 1 and 0 give 1.
  ASSERT_EQ(dir[4] | (dir[5] << 8), 1);  // one image
  // The first entry follows the 6-byte header: width, height and colour count in its first three
  // bytes, the image's size in bytes at offset 8.
  const unsigned char* entry = dir + 6;
  EXPECT_EQ(entry[0], 32);
  EXPECT_EQ(entry[1], 32);
  EXPECT_EQ(entry[2], 16);
  std::uint32_t bytes = 0;
  // The size sits at 6 + 8 = 14 from the start, which is no multiple of 4, so it is copied out and
  // not read through a pointer.
  std::memcpy(&bytes, entry + 8, 4);
  EXPECT_EQ(bytes, 744u);
}

TEST(Resources, VersionBlockCarriesEveryKeyInOrder) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  // Size 0 means the executable has no version block.
  ASSERT_GT(size, 0u);
  // The pointers VerQueryValueW hands out below lead into this buffer, so it must neither go nor
  // be resized while they are used.
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

  // project()'s version, as the build passes it: the resource must follow a change there alone.
  constexpr DWORD kMajor = PAGEWISP_EXPECTED_VERSION_MAJOR, kMinor = PAGEWISP_EXPECTED_VERSION_MINOR,
                  kPatch = PAGEWISP_EXPECTED_VERSION_PATCH;
  // Version 2.5.1 would read "2, 5, 1, 0".
  const std::wstring versionText =
      std::to_wstring(kMajor) + L", " + std::to_wstring(kMinor) + L", " + std::to_wstring(kPatch) + L", 0";

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Two 16-bit halves: 2.5 would be 0x00020005. The low half of the LS word is the fourth number,
  // 0 as in the text form.
  EXPECT_EQ(fixed->dwFileVersionMS, (kMajor << 16) | kMinor);
  EXPECT_EQ(fixed->dwFileVersionLS, kPatch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, (kMajor << 16) | kMinor);
  EXPECT_EQ(fixed->dwProductVersionLS, kPatch << 16);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // In bytes: one pair of words, language and code page.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0804);
  // The same pair in hex names the string table queried below: 0x0804 and 1200 = 0x04B0 give
  // 080404b0.
  EXPECT_EQ(translation[1], 1200);

  // Listed in the order they must have in the block. "*" stands for a value that only has to be
  // non-empty.
  const std::vector<std::pair<std::wstring, std::wstring>> keys = {
      {L"Comments", L""},
      {L"CompanyName", L""},
      {L"FileDescription", L"Pagewisp Microsoft 基础类应用程序"},
      {L"FileVersion", versionText},
      {L"InternalName", L"Pagewisp"},
      {L"LegalCopyright", L"*"},
      {L"LegalTrademarks", L""},
      {L"OriginalFilename", L"Pagewisp.EXE"},
      {L"PrivateBuild", L""},
      {L"ProductName", L"Pagewisp 应用程序"},
      {L"ProductVersion", versionText},
      {L"SpecialBuild", L""},
  };
  const auto* raw = reinterpret_cast<const wchar_t*>(block.data());
  // The whole block seen as UTF-16 text. VerQueryValueW finds a key wherever it is, so the order
  // can be checked only in the raw data.
  const std::wstring_view all(raw, size / sizeof(wchar_t));
  std::size_t last = 0;
  for (const auto& [key, value] : keys) {
    SCOPED_TRACE(std::string(key.begin(), key.end()));
    // The null is part of the search, so a longer name that merely begins with the key is no
    // match. Starting at the last hit means a key placed before its predecessor is not found.
    const std::size_t at = all.find(key + L'\0', last);
    ASSERT_NE(at, std::wstring_view::npos) << "missing or out of order";
    last = at;
    wchar_t* text = nullptr;
    UINT chars = 0;
    const std::wstring query = L"\\StringFileInfo\\080404b0\\" + key;
    ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &chars));
    // An empty value may come back with length 0, so the pointer is read only when there is
    // something behind it.
    const std::wstring got = chars && text ? std::wstring(text) : std::wstring();
    if (value == L"*")
      EXPECT_FALSE(got.empty());
    else
      EXPECT_EQ(got, value);
  }
}

}  // namespace
