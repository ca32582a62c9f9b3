// The failure message names its book, and draws a dense name's characters (演, 浒) with their
// strokes apart. Under Wine the bitmap cut of WenQuanYi Zen Hei Sharp runs those strokes together
// in its 12-pixel cells, the size 9 points come to at 96 DPI. That the grown text still fits its box
// is FailureMessageBoxShowsItsWholeText's to see. Runs wherever wine_glyph_test runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/wide_text_win.h"
#include "tests/ui/ui_harness_win.h"
#include "tests/wine/ink_pieces_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/readable/message_box_fit_win.h"
#include "ui/resource.h"
#include "ui/window/window_tree_win.h"

namespace {

TEST(FailureMessage, DrawsDenseCharactersOfTheBooksNameWithTheirStrokesApart) {
  CWinApp app;
  CConverterDlg dlg;
  ASSERT_TRUE(dlg.Create());
  app.m_pMainWnd = &dlg;
  HWND main = dlg.GetSafeHwnd();
  ShowWindow(main, SW_SHOW);
  uitest::SetItemText(main, IDC_SOURCE_PATH, "C:\\没有这本书\\演浒传.ebk2");
  uitest::SetItemText(main, IDC_TARGET_PATH, "C:\\没有这本书\\演浒传.txt");
  std::wstring message;
  std::string faults;
  uitest::ModalWatcher watcher(main, [&](HWND box) {
    uitest::PumpMessages();
    for (HWND text = GetWindow(box, GW_CHILD); text; text = GetWindow(text, GW_HWNDNEXT)) {
      wchar_t kind[16] = {};
      GetClassNameW(text, kind, 16);
      if (_wcsicmp(kind, L"Static") != 0 || StaticTextFormat(GetWindowLongPtrW(text, GWL_STYLE)) == 0) continue;
      message += WindowText(text);
      HFONT font = WindowFont(text);
      LOGFONTW asked{};
      GetObjectW(font, sizeof(asked), &asked);
      const std::wstring together = CharactersRunTogether(font, L"演浒");
      if (!together.empty())
        faults += WideToUtf8(L"the text at " + std::to_wstring(asked.lfHeight) + L" pixels runs the strokes of " +
                             together + L" together\n");
    }
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  });
  uitest::Click(main, IDOK);
  uitest::PumpUntil([&] { return !dlg.IsRunning(); });
  uitest::PumpMessages();
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_FALSE(watcher.forced);
  EXPECT_NE(message.find(L"演浒传"), std::wstring::npos) << WideToUtf8(message);
  EXPECT_EQ(faults, "");
}

}  // namespace
