// The file picker shows the names of the user's books whole: its list, the list's header and its
// file-name box draw dense characters (演, 浒) with their strokes apart. Under Wine the bitmap cut of
// WenQuanYi Zen Hei Sharp runs those strokes together in its 12-pixel cells, the size 9 points come
// to at 96 DPI. Runs wherever wine_glyph_test runs: the tests' prefix and the bare ones.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/ui_harness_win.h"
#include "tests/wine/ink_pieces_win.h"
#include "ui/converter_dlg.h"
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

}  // namespace
