// A pick of many books through the system's picker: both fields hold the space-joined full paths and
// show their start, however long the line (Wine's edit control draws nothing of a line it cannot lay out).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/path_rules.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/ui_harness_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/readable/long_line_edit_win.h"
#include "ui/resource.h"

namespace {

// Pixels of the field's inside that differ from its background (its most frequent colour), as the
// screen shows them.
int InkOf(HWND field) {
  RECT client{};
  GetClientRect(field, &client);
  const int width = client.right, height = client.bottom;
  HDC screen = GetDC(field);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  std::map<COLORREF, int> counts;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ++counts[GetPixel(memory, x, y)];
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(field, screen);
  int background = 0, all = 0;
  for (const auto& [colour, count] : counts) {
    background = std::max(background, count);
    all += count;
  }
  return all - background;
}

// Picks names in folder through the real file picker, typed into its name field, from the dialog's 浏览.
void PickThroughPicker(HWND dialog, const std::string& folder, const std::vector<std::string>& names) {
  std::wstring typed;
  for (const std::string& name : names) typed += L"\"" + std::wstring(name.begin(), name.end()) + L"\" ";
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(folder.c_str());
  {
    uitest::ModalWatcher watcher(dialog, [&typed](HWND box) {
      if (!SetDlgItemTextW(box, 0x47C /* cmb13 */, typed.c_str())) SetDlgItemTextW(box, 0x480 /* edt1 */, typed.c_str());
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    uitest::Click(dialog, IDC_BROWSE_SOURCE);
    EXPECT_EQ(watcher.seen.size(), 1u);
    EXPECT_FALSE(watcher.forced);
  }
  SetCurrentDirectoryA(previous);
}

void Repaint(HWND dialog) {
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  uitest::PumpMessages();
}

TEST(LongPick, BothFieldsHoldTheJoinedPathsAndShowTheirStartAsAShortPickDoes) {
  testsupport::TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "book-%03d.ebk2", i);
    names.push_back(name);
    nativefiles::Write(dir / name, nativefiles::BookOf("x"));
  }

  CWinApp app;
  uitest::RecordingSink sink;
  CConverterDlg dlg(ConverterDlgServices{nullptr, nullptr, &sink});
  ASSERT_TRUE(dlg.Create());
  app.m_pMainWnd = &dlg;
  const HWND hwnd = dlg.GetSafeHwnd();
  const HWND fields[] = {GetDlgItem(hwnd, IDC_SOURCE_PATH), GetDlgItem(hwnd, IDC_TARGET_PATH)};

  // Three books: a line the system lays out and draws itself. Every longer pick starts the same.
  PickThroughPicker(hwnd, dir.path(), {names.begin(), names.begin() + 3});
  Repaint(hwnd);
  int shortInk[2] = {InkOf(fields[0]), InkOf(fields[1])};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(SystemLaysOutLine(fields[i]));
    ASSERT_GT(shortInk[i], 100) << "a pick of three shows nothing";
  }

  for (const int count : {20, 200, 300}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> picked(names.begin(), names.begin() + count);
    PickThroughPicker(hwnd, dir.path(), picked);
    std::string source, target;
    for (const std::string& name : picked) {
      source += (dir / name) + " ";
      target += MakeTextFileName(dir / name) + " ";
    }
    // What the fields hold, and what the dialog reads back from them.
    EXPECT_EQ(uitest::ItemText(hwnd, IDC_SOURCE_PATH), uitest::Utf8Of(source));
    EXPECT_EQ(uitest::ItemText(hwnd, IDC_TARGET_PATH), uitest::Utf8Of(target));
    dlg.UpdateData(TRUE);
    EXPECT_EQ(dlg.m_strSource, source);
    EXPECT_EQ(dlg.m_strTarget, target);
    EXPECT_EQ(dlg.m_nSelected, count);

    Repaint(hwnd);
    for (int i = 0; i < 2; ++i) {
      const int ink = InkOf(fields[i]);
      EXPECT_GE(ink, shortInk[i] * 9 / 10) << (i == 0 ? "source" : "target") << " field shows too little";
      EXPECT_LE(ink, shortInk[i] * 11 / 10) << (i == 0 ? "source" : "target") << " field shows too much";
    }
  }
  EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
