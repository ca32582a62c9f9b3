// The file picker shows the names of the user's books whole: its list, the list's header and its
// file-name box draw dense characters (演, 浒) with their strokes apart. Under Wine the bitmap cut of
// WenQuanYi Zen Hei Sharp runs those strokes together in its 12-pixel cells, the size 9 points come
// to at 96 DPI. Runs wherever wine_glyph_test runs: the tests' prefix and the bare ones.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/ui_harness_win.h"
#include "tests/wine/white_page_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/resource.h"
#include "ui/window/window_tree_win.h"

namespace {

// The separate pieces of ink (8-connected, at half darkness and more) of c drawn black on white.
// Strokes that a small cut runs together make fewer pieces than the character has.
int InkPieces(HFONT font, wchar_t c) {
  const int side = 96;
  WhitePage page(font, side, side);
  TextOutW(page.Dc(), 8, 8, &c, 1);
  GdiFlush();
  std::vector<char> seen(static_cast<std::size_t>(side) * side, 0);
  auto ink = [&](int x, int y) { return page.Darkness(x, y) >= 0.5; };
  int pieces = 0;
  for (int start = 0; start < side * side; ++start) {
    if (seen[start] || !ink(start % side, start / side)) continue;
    ++pieces;
    std::vector<int> open{start};
    seen[start] = 1;
    while (!open.empty()) {
      const int at = open.back();
      open.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = at % side + dx, y = at / side + dy;
          if (x < 0 || y < 0 || x >= side || y >= side || seen[y * side + x] || !ink(x, y)) continue;
          seen[y * side + x] = 1;
          open.push_back(y * side + x);
        }
    }
  }
  return pieces;
}

// The characters of text that font draws in no more than half the pieces its face draws them in at
// 48 pixels. The 12-pixel cut of WenQuanYi Zen Hei Sharp draws 演 in 2 of 7 and 浒 in 3 of 6; its
// 13 to 16 pixel cuts keep 4 to 7 of 7 and 4 to 5 of 6.
std::wstring CharactersRunTogether(HFONT font, const std::wstring& text) {
  LOGFONTW large{};
  if (!GetObjectW(font, sizeof(large), &large)) return text;
  large.lfHeight = -48;
  large.lfWidth = 0;
  HFONT reference = CreateFontIndirectW(&large);
  std::wstring together;
  for (wchar_t c : text)
    if (2 * InkPieces(font, c) <= InkPieces(reference, c)) together.push_back(c);
  DeleteObject(reference);
  return together;
}

class FilePicker : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::BookSpec book;
    book.blocks = {testsupport::Utf16Le("书")};
    for (const char* name : {"演义.ebk2", "水浒传.ebk2"}) testsupport::WriteFile(books / name, testsupport::BuildBook(book));
    GetCurrentDirectoryW(MAX_PATH, before);
    // The picker opens in the current folder.
    ASSERT_TRUE(SetCurrentDirectoryW(Utf8ToWide(books.path()).c_str()));
    ASSERT_TRUE(dlg.Create());
    app.m_pMainWnd = &dlg;
    ShowWindow(dlg.GetSafeHwnd(), SW_SHOW);
    uitest::PumpMessages();
  }
  void TearDown() override {
    SetCurrentDirectoryW(before);
    uitest::PumpMessages();
  }

  testsupport::TempDir books;
  wchar_t before[MAX_PATH] = {};
  CWinApp app;
  CConverterDlg dlg;
};

TEST_F(FilePicker, ListHeaderAndNameBoxDrawDenseCharactersOfNamesWithTheirStrokesApart) {
  std::vector<std::string> faults;
  int lists = 0;
  uitest::ModalWatcher watcher(dlg.GetSafeHwnd(), [&](HWND picker) {
    uitest::PumpMessages();
    for (HWND window : ChildWindows(picker)) {
      wchar_t kind[32] = {};
      GetClassNameW(window, kind, 32);
      const bool list = _wcsicmp(kind, L"SysListView32") == 0;
      lists += list;
      if (!list && _wcsicmp(kind, L"SysHeader32") != 0 && GetDlgCtrlID(window) != 0x47C /* cmb13 */) continue;
      HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
      const std::wstring together = CharactersRunTogether(font, L"演浒");
      LOGFONTW asked{};
      GetObjectW(font, sizeof(asked), &asked);
      if (!together.empty())
        faults.push_back(WideToUtf8(std::wstring(kind) + L" at " + std::to_wstring(asked.lfHeight) +
                                    L" pixels runs the strokes of " + together + L" together"));
    }
    PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
  });
  uitest::Click(dlg.GetSafeHwnd(), IDC_BROWSE_SOURCE);
  uitest::PumpMessages();
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_FALSE(watcher.forced);
  EXPECT_GE(lists, 1) << "no list in the picker";
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  EXPECT_EQ(all, "");
}

}  // namespace
