// The pickers show the names of the user's books and folders whole: the file picker's list, the list's
// header and its file-name box, and the folder picker's tree, draw dense characters (演, 浒) with
// their strokes apart. Under Wine the bitmap cut of WenQuanYi Zen Hei Sharp runs those strokes
// together in its 12-pixel cells, the size 9 points come to at 96 DPI. The folder picker's title shows
// on one line, its colon with it. Runs wherever wine_glyph_test runs: the tests' prefix and the bare ones.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/ui_harness_win.h"
#include "tests/wine/ink_pieces_win.h"
#include "ui/converter_dlg.h"
#include "ui/readable/message_box_fit_win.h"
#include "ui/framework/app_win.h"
#include "ui/resource.h"
#include "ui/window/window_tree_win.h"

namespace {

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

// What a text static shows, laid out at its width in its font as it draws it: the height of its lines
// and of one line, and whether it fits the static.
struct StaticLayout {
  int height = 0;
  int lineHeight = 0;
  int width = 0;
};

StaticLayout LayoutOf(HWND text) {
  RECT client{};
  GetClientRect(text, &client);
  const std::wstring shown = WindowText(text);
  HFONT font = WindowFont(text);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT measured{0, 0, client.right, 0};
  DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &measured,
            StaticTextFormat(GetWindowLongPtrW(text, GWL_STYLE)) | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  return {measured.bottom, metrics.tmHeight, measured.right};
}

class FolderPicker : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Create());
    app.m_pMainWnd = &dlg;
    ShowWindow(dlg.GetSafeHwnd(), SW_SHOW);
    uitest::Click(dlg.GetSafeHwnd(), IDC_BY_DIRECTORY);
    uitest::PumpMessages();
  }
  void TearDown() override { uitest::PumpMessages(); }

  // Opens the folder picker from the dialog's first 浏览, hands it to look at once it shows, and
  // cancels it.
  void Look(const std::function<void(HWND)>& look) {
    uitest::ModalWatcher watcher(dlg.GetSafeHwnd(), [&](HWND picker) {
      uitest::PumpMessages();
      look(picker);
      PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    });
    uitest::Click(dlg.GetSafeHwnd(), IDC_BROWSE_SOURCE);
    uitest::PumpMessages();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_FALSE(watcher.forced);
  }

  CWinApp app;
  CConverterDlg dlg;
};

TEST_F(FolderPicker, TreeDrawsDenseCharactersOfNamesWithTheirStrokesApart) {
  std::vector<std::string> faults;
  int trees = 0;
  Look([&](HWND picker) {
    for (HWND window : ChildWindows(picker)) {
      wchar_t kind[32] = {};
      GetClassNameW(window, kind, 32);
      if (_wcsicmp(kind, L"SysTreeView32") != 0) continue;
      ++trees;
      HFONT font = WindowFont(window);
      LOGFONTW asked{};
      GetObjectW(font, sizeof(asked), &asked);
      const std::wstring together = CharactersRunTogether(font, L"演浒");
      if (!together.empty())
        faults.push_back(WideToUtf8(L"the tree at " + std::to_wstring(asked.lfHeight) + L" pixels runs the strokes of " +
                                    together + L" together"));
    }
  });
  EXPECT_EQ(trees, 1);
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  EXPECT_EQ(all, "");
}

// A title wrapped at its colon shows the colon alone on a line below it.
TEST_F(FolderPicker, TitleShowsOnOneLineWithinItsField) {
  Look([&](HWND picker) {
    HWND title = nullptr;
    for (HWND window : ChildWindows(picker))
      if (IsWindowVisible(window) && WindowText(window) == L"请选择目录：") title = window;
    ASSERT_NE(title, nullptr);
    RECT client{};
    GetClientRect(title, &client);
    const StaticLayout layout = LayoutOf(title);
    EXPECT_EQ(layout.height, layout.lineHeight);
    EXPECT_LE(layout.width, client.right);
    EXPECT_LE(layout.height, client.bottom);
  });
}

}  // namespace
