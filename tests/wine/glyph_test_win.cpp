// Every window the desktop program shows has a font with glyphs for its texts, and its message
// boxes show their texts whole. Built with the program's manifest, so this runs with the program's
// own code page (UTF-8), which decides the face that Wine gives the dialogs' 宋体. CTest runs it in
// the tests' prefix and in bare default prefixes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/ui_harness_win.h"
#include "tests/wine/drawn_lines_win.h"
#include "tests/wine/white_page_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/readable/message_box_fit_win.h"
#include "ui/window/window_tree_win.h"
#include "ui/resource.h"

namespace {

// Wine draws captions itself only for windows it leaves unmanaged; otherwise the window manager
// draws them, from the title as UTF-8, in a font of its own.
bool WineDrawsCaptions() {
  wchar_t value[8] = {};
  DWORD size = sizeof(value);
  return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", RRF_RT_REG_SZ, nullptr, value,
                      &size) == ERROR_SUCCESS &&
         (value[0] == L'N' || value[0] == L'n');
}

class MemoryDc {
public:
  MemoryDc() : m_dc(CreateCompatibleDC(nullptr)) {}
  ~MemoryDc() { DeleteDC(m_dc); }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return m_dc; }

private:
  HDC m_dc;
};

using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, decltype(&DeleteObject)>;

// The ink of one character drawn black on white in font: the summed darkness of its pixels, so that
// smoothed and bitmap glyphs count alike.
double Ink(HFONT font, wchar_t c) {
  TEXTMETRICW metrics{};
  {
    MemoryDc dc;
    HGDIOBJ oldFont = SelectObject(dc.Get(), font);
    GetTextMetricsW(dc.Get(), &metrics);
    SelectObject(dc.Get(), oldFont);
  }
  const int side = 2 * std::max<int>(metrics.tmHeight, metrics.tmMaxCharWidth) + 8;
  WhitePage page(font, side, side);
  TextOutW(page.Dc(), side / 4, side / 4, &c, 1);
  GdiFlush();
  double ink = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) ink += page.Darkness(x, y);
  return ink;
}

bool IsChinese(wchar_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

// The Chinese characters of text that font draws with far less ink than their shapes call for. A
// face can have a glyph and still lose strokes at a small size (under Wine one draws 件 as a thin
// mark at 11 pixels): each character's ink is taken as a share of its ink in the same face at a
// size where every stroke shows, and a share well below the others' stands out. The others include
// some of the program's own characters, so that a short text has company.
std::wstring ThinCharacters(HFONT font, const std::wstring& text) {
  LOGFONTW large{};
  if (!GetObjectW(font, sizeof(large), &large)) return {};
  large.lfHeight = -48;
  large.lfWidth = 0;
  const OwnedFont reference(CreateFontIndirectW(&large), &DeleteObject);
  std::map<wchar_t, double> measured;  // each character drawn once in each font, however often it comes
  auto share = [&](wchar_t c) {
    auto [at, isNew] = measured.try_emplace(c, 1.0);
    if (isNew) {
      const double full = Ink(reference.get(), c);
      if (full > 0) at->second = Ink(font, c) / full;
    }
    return at->second;
  };
  std::vector<double> shares;
  for (wchar_t c : L"转换文件目录请选择加载电子书" + text)
    if (IsChinese(c)) shares.push_back(share(c));
  std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
  const double typical = shares[shares.size() / 2];
  std::wstring thin;
  for (wchar_t c : text)
    if (IsChinese(c) && thin.find(c) == std::wstring::npos && share(c) < 0.7 * typical) thin.push_back(c);
  return thin;
}

// The strokes one character shows drawn black on white in font: the most runs of ink that one column
// crosses (horizontal strokes) plus the most that one row crosses (vertical ones), at half darkness.
// Strokes drawn into each other, or not at all, cross fewer runs.
int Strokes(HFONT font, wchar_t c) {
  TEXTMETRICW metrics{};
  {
    MemoryDc dc;
    HGDIOBJ oldFont = SelectObject(dc.Get(), font);
    GetTextMetricsW(dc.Get(), &metrics);
    SelectObject(dc.Get(), oldFont);
  }
  const int side = 2 * std::max<int>(metrics.tmHeight, metrics.tmMaxCharWidth) + 8;
  WhitePage page(font, side, side);
  TextOutW(page.Dc(), side / 4, side / 4, &c, 1);
  GdiFlush();
  int byColumn = 0, byRow = 0;
  for (int along = 0; along < side; ++along) {
    int columnRuns = 0, rowRuns = 0;
    bool inColumn = false, inRow = false;
    for (int across = 0; across < side; ++across) {
      const bool columnInk = page.Darkness(along, across) >= 0.5, rowInk = page.Darkness(across, along) >= 0.5;
      columnRuns += columnInk && !inColumn;
      rowRuns += rowInk && !inRow;
      inColumn = columnInk;
      inRow = rowInk;
    }
    byColumn = std::max(byColumn, columnRuns);
    byRow = std::max(byRow, rowRuns);
  }
  return byColumn + byRow;
}

// The Chinese characters of text that font draws with strokes lost: fewer than 65% of the strokes the
// same face shows at 48 pixels. A face with hand-made 12-pixel bitmaps keeps 70% and more of them (a
// 12-pixel cell cannot part all seven strokes of 请); an outline drawn at 12 pixels without hints that
// part its strokes keeps some 45 to 60% in the characters of the program's failure message.
std::wstring CharactersLosingStrokes(HFONT font, const std::wstring& text) {
  LOGFONTW large{};
  if (!GetObjectW(font, sizeof(large), &large)) return {};
  large.lfHeight = -48;
  large.lfWidth = 0;
  const OwnedFont reference(CreateFontIndirectW(&large), &DeleteObject);
  std::wstring losing;
  for (wchar_t c : text) {
    if (!IsChinese(c) || losing.find(c) != std::wstring::npos) continue;
    const int whole = Strokes(reference.get(), c);
    if (whole > 0 && Strokes(font, c) < 0.65 * whole) losing.push_back(c);
  }
  return losing;
}

// One line per visible window under root (root included) whose font lacks a glyph of its text, draws
// one of its characters as a thin mark or loses strokes of one.
std::vector<std::string> WindowsWithoutGlyphs(HWND root) {
  std::vector<HWND> windows = ChildWindows(root);
  windows.insert(windows.begin(), root);
  std::vector<std::string> faults;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  const std::unique_ptr<std::remove_pointer_t<HFONT>, decltype(&DeleteObject)> captionFont(
      CreateFontIndirectW(&metrics.lfCaptionFont), &DeleteObject);
  for (HWND window : windows) {
    if (!IsWindowVisible(window)) continue;
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    wchar_t kind[64] = {};
    GetClassNameW(window, kind, 64);
    // An icon's text names its resource; nothing of it is drawn.
    if (_wcsicmp(kind, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) continue;
    std::wstring text;
    for (wchar_t c : WindowText(window))
      if (c >= L' ') text.push_back(c);
    if (text.empty()) continue;
    // A caption is drawn in the system's caption font, everything else in the window's own.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (!(style & WS_CHILD)) {
      if (!WineDrawsCaptions()) continue;
      font = captionFont.get();
    }
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    const DWORD result = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                          GGI_MARK_NONEXISTING_GLYPHS);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    std::wstring missing;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
      if (result == GDI_ERROR || glyphs[i] == 0xFFFF) missing.push_back(text[i]);
    if (!missing.empty()) {
      faults.push_back(WideToUtf8(std::wstring(kind) + L" \"" + text + L"\" in " + face + L" lacks " + missing));
      continue;
    }
    LOGFONTW asked{};
    GetObjectW(font, sizeof(asked), &asked);
    const std::wstring where = std::wstring(kind) + L" \"" + text + L"\" in " + face + L" at " +
                               std::to_wstring(asked.lfHeight) + L" pixels";
    const std::wstring thin = ThinCharacters(font, text);
    if (!thin.empty()) faults.push_back(WideToUtf8(where + L" draws " + thin + L" thin"));
    const std::wstring losing = CharactersLosingStrokes(font, text);
    if (!losing.empty()) faults.push_back(WideToUtf8(where + L" loses strokes of " + losing));
  }
  return faults;
}

// One line per visible text static under root whose text, laid out at the static's width in its
// font, reaches outside the static's client area, where the static clips it. Both the box that
// DrawTextW measures and the pixels it draws count: a glyph's strokes can reach past its advance.
std::vector<std::string> ClippedTexts(HWND root) {
  const std::vector<HWND> windows = ChildWindows(root);
  std::vector<std::string> faults;
  for (HWND window : windows) {
    wchar_t kind[64] = {};
    GetClassNameW(window, kind, 64);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    const UINT format = StaticTextFormat(style);
    const std::wstring text = WindowText(window);
    if (_wcsicmp(kind, L"Static") != 0 || !IsWindowVisible(window) || format == 0 || text.empty()) continue;
    RECT client{};
    GetClientRect(window, &client);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));

    TEXTMETRICW metrics{};
    RECT measured{0, 0, client.right, 0};
    {
      MemoryDc dc;
      HGDIOBJ oldFont = SelectObject(dc.Get(), font);
      GetTextMetricsW(dc.Get(), &metrics);
      DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
      SelectObject(dc.Get(), oldFont);
    }
    // Drawn black on white with room all round for strokes outside the layout.
    const int pad = 2 * std::max<int>(metrics.tmHeight, metrics.tmMaxCharWidth);
    const int width = client.right + 2 * pad;
    const int height = std::max<int>(measured.bottom, client.bottom) + 2 * pad;
    WhitePage page(font, width, height);
    RECT layout{pad, pad, pad + client.right, pad + client.bottom};
    DrawTextW(page.Dc(), text.c_str(), static_cast<int>(text.size()), &layout, format | DT_NOCLIP);
    GdiFlush();
    RECT ink{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (page.Darkness(x, y) < 0.499) continue;  // lighter than mid-grey
        ink = {std::min<LONG>(ink.left, x - pad), std::min<LONG>(ink.top, y - pad),
               std::max<LONG>(ink.right, x - pad + 1), std::max<LONG>(ink.bottom, y - pad + 1)};
      }

    if (ink.right <= ink.left) {
      faults.push_back(WideToUtf8(L"Static \"" + text + L"\" draws nothing"));
      continue;
    }
    if (measured.right <= client.right && measured.bottom <= client.bottom && ink.left >= 0 && ink.top >= 0 &&
        ink.right <= client.right && ink.bottom <= client.bottom)
      continue;
    faults.push_back(WideToUtf8(L"Static \"" + text + L"\" in " + std::to_wstring(client.right) + L"x" +
                          std::to_wstring(client.bottom) + L" is laid out in " + std::to_wstring(measured.right) +
                          L"x" + std::to_wstring(measured.bottom) + L" and draws from (" +
                          std::to_wstring(ink.left) + L"," + std::to_wstring(ink.top) + L") to (" +
                          std::to_wstring(ink.right) + L"," + std::to_wstring(ink.bottom) + L")"));
  }
  return faults;
}

// One line per visible text static under root that another visible control of root overlaps: a
// button laid over a line hides it.
std::vector<std::string> OverlappedTexts(HWND root) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) children.push_back(child);
  std::vector<std::string> faults;
  for (HWND text : children) {
    wchar_t kind[64] = {};
    GetClassNameW(text, kind, 64);
    if (_wcsicmp(kind, L"Static") != 0 || StaticTextFormat(GetWindowLongW(text, GWL_STYLE)) == 0 ||
        GetWindowTextLengthW(text) == 0)
      continue;
    RECT field{};
    GetWindowRect(text, &field);
    for (HWND other : children) {
      RECT at{}, common{};
      GetWindowRect(other, &at);
      if (other == text || !IntersectRect(&common, &field, &at)) continue;
      GetClassNameW(other, kind, 64);
      // The place of a box's icon stays, empty, in a box without one.
      if (_wcsicmp(kind, L"Static") == 0 && (GetWindowLongW(other, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
          !SendMessageW(other, STM_GETICON, 0, 0))
        continue;
      faults.push_back(WideToUtf8(L"Static \"" + WindowText(text) + L"\" is overlapped by " + kind + L" \"" + WindowText(other) + L"\""));
    }
  }
  return faults;
}

// A message box shows a text whole where nothing cuts it off and nothing lies over it, and its lines
// end where Chinese text may break.
std::vector<std::string> HiddenTexts(HWND box) {
  std::vector<std::string> faults = ClippedTexts(box);
  for (const auto& more : {OverlappedTexts(box), BadLineBreaks(box)}) faults.insert(faults.end(), more.begin(), more.end());
  return faults;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

class ProgramWindows : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Create());
    app.m_pMainWnd = &dlg;
    main = dlg.GetSafeHwnd();
    ShowWindow(main, SW_SHOW);
  }
  void TearDown() override { uitest::PumpMessages(); }

  // Runs open (which opens a box modally over the main window), checks the box when it shows and
  // closes it with Cancel.
  std::vector<std::string> CheckBox(const std::function<void()>& open,
                                    const std::function<std::vector<std::string>(HWND)>& check = WindowsWithoutGlyphs) {
    std::vector<std::string> faults;
    uitest::ModalWatcher watcher(main, [&](HWND box) {
      uitest::PumpMessages();
      faults = check(box);
      PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    open();
    uitest::PumpMessages();
    EXPECT_EQ(watcher.seen.size(), 1u);
    EXPECT_FALSE(watcher.forced);
    return faults;
  }

  CWinApp app;
  CConverterDlg dlg;  // the system's pickers and message boxes, as in the program
  HWND main = nullptr;
};

TEST_F(ProgramWindows, MainDialogInBothModesHasGlyphsForItsTexts) {
  EXPECT_EQ(Lines(WindowsWithoutGlyphs(main)), "");
  uitest::Click(main, IDC_BY_DIRECTORY);
  EXPECT_EQ(Lines(WindowsWithoutGlyphs(main)), "");
}

TEST_F(ProgramWindows, AboutBoxHasGlyphsForItsTexts) {
  EXPECT_EQ(Lines(CheckBox([&] { SendMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); })), "");
}

TEST_F(ProgramWindows, FailureMessageBoxHasGlyphsForItsTexts) {
  uitest::SetItemText(main, IDC_SOURCE_PATH, "C:\\没有这本书.ebk2");
  uitest::SetItemText(main, IDC_TARGET_PATH, "C:\\没有这本书.txt");
  EXPECT_EQ(Lines(CheckBox([&] {
              uitest::Click(main, IDOK);
              uitest::PumpUntil([&] { return !dlg.IsRunning(); });
            })),
            "");
  EXPECT_EQ(uitest::TextOf(main), "Pagewisp转换工具 - 文件转换失败!");
}

TEST_F(ProgramWindows, FailureMessageBoxShowsItsWholeText) {
  // Names of different lengths end the box's lines on different characters. The first, with the
  // blank a typed path can keep, is the screenshot's.
  for (const char* name : {"红楼梦.ebk2 ", "没有这本书.ebk2", "演浒传.ebk2", "西游记.ebk2", "A Dream of Red Mansions.ebk2",
                           "一个书名长到在框里要折成好几行才放得下的书，连同它的副标题.ebk2",
                           "红楼梦又名石头记金玉缘TheStoryOfTheStoneAndDreamOfTheRedChamber风月宝鉴情僧录（脂砚斋重评本）"
                           "Dream of the Red Chamber.ebk2"}) {
    SCOPED_TRACE(name);
    uitest::SetItemText(main, IDC_SOURCE_PATH, std::string("C:\\书库\\") + name);
    uitest::SetItemText(main, IDC_TARGET_PATH, "C:\\书库\\红楼梦.txt");
    EXPECT_EQ(Lines(CheckBox(
                  [&] {
                    uitest::Click(main, IDOK);
                    uitest::PumpUntil([&] { return !dlg.IsRunning(); });
                  },
                  HiddenTexts)),
              "");
  }
}

// A failed book of a directory run is named by its full path: long, with Latin words and no blank
// where a line could end.
TEST_F(ProgramWindows, DirectoryFailureMessageBoxShowsItsWholeText) {
  const testsupport::TempDir dir;
  const std::filesystem::path source = std::filesystem::path(Utf8ToWide(dir.path())) / L"CollectedWorksOfClassicalChineseFiction" /
                                       L"NovelsOfTheMingAndQingDynasties" / L"TheStoryOfTheStoneAndItsCommentaries" /
                                       L"EditionsPrintedInMovableType" / L"CaoXueqinAndGaoE";
  std::filesystem::create_directories(source);
  std::filesystem::create_directories(std::filesystem::path(Utf8ToWide(dir / "out")));
  testsupport::WriteFile(WideToUtf8((source / L"没有这本书.ebk2").wstring()), "no book");
  uitest::Click(main, IDC_BY_DIRECTORY);
  uitest::SetItemText(main, IDC_SOURCE_PATH, dir.path());
  uitest::SetItemText(main, IDC_TARGET_PATH, dir / "out");
  EXPECT_EQ(Lines(CheckBox(
                [&] {
                  uitest::Click(main, IDOK);
                  uitest::PumpUntil([&] { return !dlg.IsRunning(); });
                },
                HiddenTexts)),
            "");
}

TEST_F(ProgramWindows, FilePickerHasGlyphsForItsTexts) {
  EXPECT_EQ(Lines(CheckBox([&] { uitest::Click(main, IDC_BROWSE_SOURCE); })), "");
}

TEST_F(ProgramWindows, FolderPickerHasGlyphsForItsTexts) {
  uitest::Click(main, IDC_BY_DIRECTORY);
  EXPECT_EQ(Lines(CheckBox([&] { uitest::Click(main, IDC_BROWSE_SOURCE); })), "");
}

}  // namespace
