// The application shell: the about command, the about box, system commands, the minimised icon,
// the display name and help.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/ui_harness_win.h"
#include "ui/converter_dlg.h"
#include "ui/converter_rules.h"
#include "ui/framework/app_win.h"
#include "ui/framework/shell_rules.h"
#include "ui/resource.h"

namespace {

using uitest::ItemText;
using uitest::TextOf;

// Drives a real converter dialog through window messages, and calls the pure helpers for icon
// position and file names directly. Each fixture test gets a new dialog wired to fake pickers and
// a recording sink, then registered as the app's main window. System commands go through
// SysCommand, which sends the message while a watcher answers the boxes that open, and returns
// what the watcher saw. The help tests swap in their own app after SetUp, so they must register
// the dialog with it again.
class MainDialog : public ::testing::Test {
protected:
  void SetUp() override {
    dlg = std::make_unique<CConverterDlg>(ConverterDlgServices{&files, &folders, &sink});
    ASSERT_TRUE(dlg->Create());
    app->m_pMainWnd = dlg.get();
    hwnd = dlg->GetSafeHwnd();
  }
  void TearDown() override {
    // The dialog goes first, while the app, pickers and sink it was given still exist; the pump
    // then drains leftover messages before the next test.
    dlg.reset();
    uitest::PumpMessages();
  }
  // Sends a system command; any box it opens is closed by close.
  std::vector<uitest::SeenBox> SysCommand(WPARAM id, std::function<void(HWND)> close, bool* forced = nullptr) {
    // The watcher must exist before the send: a modal box runs its own message loop inside
    // SendMessageW, so nothing after that line could close it.
    uitest::ModalWatcher watcher(hwnd, std::move(close));
    SendMessageW(hwnd, WM_SYSCOMMAND, id, 0);
    uitest::PumpMessages();
    if (forced) *forced = watcher.forced;
    return watcher.seen;
  }

  // Held by pointer so that a test can replace it with a subclass.
  std::unique_ptr<CWinApp> app = std::make_unique<CWinApp>();
  uitest::FakeFilePicker files;
  uitest::FakeFolderPicker folders;
  uitest::RecordingSink sink;
  std::unique_ptr<CConverterDlg> dlg;
  HWND hwnd = nullptr;
};

TEST_F(MainDialog, AboutItemAnswersCommands0x10To0x1FOnly) {
  struct Case {
    WPARAM id;
    bool opens;
  };
  // Both ends of the range and their outer neighbours. 0x1'0010 shows that bits above the low word
  // are ignored: its low word is 0x0010, so the box opens.
  for (const Case& c : {Case{0x0010, true}, Case{0x0015, true}, Case{0x001F, true}, Case{0x1'0010, true},
                        Case{0x000F, false}, Case{0x0020, false}}) {
    SCOPED_TRACE(c.id);
    const auto seen = SysCommand(c.id, [](HWND box) { PostMessageW(box, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(seen.size(), c.opens ? 1u : 0u);
  }
}

TEST_F(MainDialog, AboutBoxShowsOverTheDisabledMainDialogAndClosesEveryStandardWay) {
  // Puts text in the source field, so the last check in the loop can show that the about box
  // leaves it alone.
  files.answers.push_back(std::vector<std::string>{"C:\\a.ebk2"});
  uitest::Click(hwnd, IDC_BROWSE_SOURCE);
  const std::string source = ItemText(hwnd, IDC_SOURCE_PATH);

  const std::vector<std::pair<const char*, std::function<void(HWND)>>> closers = {
      {"Esc", [](HWND box) { uitest::PressKey(box, VK_ESCAPE); }},
      {"Enter", [](HWND box) { uitest::PressKey(box, VK_RETURN); }},
      {"close box", [](HWND box) { uitest::CloseByCaptionButton(box); }},
  };
  for (const auto& [how, close] : closers) {
    SCOPED_TRACE(how);
    bool forced = false;
    const auto seen = SysCommand(IDM_ABOUTBOX, close, &forced);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(forced);
    EXPECT_EQ(seen[0].caption, "关于 Pagewisp");
    EXPECT_EQ(seen[0].owner, hwnd);
    // Recorded while the box was up; the checks on live windows below run after it has closed.
    EXPECT_FALSE(seen[0].ownerEnabled);
    EXPECT_TRUE(seen[0].hasIcon);
    EXPECT_EQ(seen[0].buttons, 0);
    EXPECT_EQ(seen[0].text.rfind("Pagewisp 1.1 版\n", 0), 0u) << seen[0].text;
    EXPECT_FALSE(IsWindow(seen[0].window));
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_PATH), source);
  }
}

TEST_F(MainDialog, SystemCommandsOfTheSystemKeepTheirDefaultProcessing) {
  // No box is expected, so the closer does nothing. SC_CLOSE must come last because it destroys
  // the window.
  EXPECT_TRUE(SysCommand(SC_MINIMIZE, [](HWND) {}).empty());
  EXPECT_TRUE(IsIconic(hwnd));
  // Painted minimised, the dialog draws its icon instead of its controls; nothing to assert
  // beyond surviving the paint.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(SysCommand(SC_RESTORE, [](HWND) {}).empty());
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_TRUE(SysCommand(SC_CLOSE, [](HWND) {}).empty());
  EXPECT_EQ(dlg->GetSafeHwnd(), nullptr);  // the close command ends the dialog as Exit does
}

TEST(MinimisedIcon, IsCentredRoundingTowardZero) {
  struct Case {
    int width, height, x, y;
  };
  // The expected values fit (size - 32 + 1) / 2 in integer division: 36 gives 5 / 2 = 2, and 0
  // gives -31 / 2 = -15, where rounding down would give -16.
  for (const Case& c : {Case{36, 36, 2, 2}, Case{33, 32, 1, 0}, Case{0, 0, -15, -15}, Case{1, 2, -15, -14}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const IconPosition at = MinimisedIconPosition(c.width, c.height, 32, 32);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

TEST(DisplayName, IsTheProgramFileNameWithoutFolderAndExtension) {
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
  };
  // Backslash, slash and a bare drive colon each end the folder part; a name without an extension
  // stays whole.
  for (const Case& c : {Case{L"C:\\Program Files\\Pagewisp\\Pagewisp.EXE", L"Pagewisp"},
                        Case{L"D:\\书\\转换工具.exe", L"转换工具"}, Case{L"C:/tools/pw.exe", L"pw"},
                        Case{L"C:Pagewisp.exe", L"Pagewisp"}, Case{L"Pagewisp", L"Pagewisp"}}) {
    EXPECT_EQ(DisplayNameFromModulePath(c.path), c.name);
  }
  EXPECT_EQ(HelpFileFromModulePath(L"C:\\x\\Pagewisp.exe"), L"C:\\x\\Pagewisp.HLP");
}

// An application whose help viewer cannot be started, recording what it was asked for.
class NoHelpViewerApp : public CWinApp {
public:
  std::vector<std::pair<std::string, ULONG_PTR>> requests;

protected:
  BOOL CallHelpViewer(HWND, const std::string& helpFile, UINT command, ULONG_PTR data) override {
    // Other commands fail too but are not recorded, so the tests count topic requests only.
    if (command == HELP_CONTEXT) requests.emplace_back(helpFile, data);
    return FALSE;
  }
};

TEST_F(MainDialog, F1AsksForTheTopicOfTheDialogInFrontAndReportsAMissingViewer) {
  auto* helpApp = new NoHelpViewerApp;
  // The fixture now owns helpApp, and the app that SetUp registered the dialog with is destroyed;
  // the raw pointer only reads the requests.
  app.reset(helpApp);
  app->m_pMainWnd = dlg.get();

  HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, 0, hwnd, 0, {0, 0}};
  uitest::ModalWatcher watcher(hwnd, [](HWND box) { uitest::PressKey(box, VK_RETURN); });
  SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  uitest::PumpMessages();

  ASSERT_EQ(helpApp->requests.size(), 1u);
  // The message carries context id 0, so the topic has to come from the dialog's own resource id.
  EXPECT_EQ(helpApp->requests[0].second, 0x20000u + IDD_CONVERTER_DIALOG);
  const std::string& file = helpApp->requests[0].first;
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(file.substr(file.size() - 4), ".HLP");
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].text, "启动帮助失败。");
  EXPECT_EQ(watcher.seen[0].owner, hwnd);
}

TEST_F(MainDialog, F1InTheAboutBoxAsksForTheAboutTopic) {
  auto* helpApp = new NoHelpViewerApp;
  app.reset(helpApp);
  app->m_pMainWnd = dlg.get();
  // Inside the about box: F1, then the failure box over it is closed, then the about box.
  const auto seen = SysCommand(IDM_ABOUTBOX, [](HWND box) {
    // The closer runs for both boxes, so the caption tells them apart.
    if (uitest::TextOf(box) == "关于 Pagewisp") {
      static HELPINFO help;
      help = HELPINFO{sizeof(HELPINFO), HELPINFO_WINDOW, 0, box, 0, {0, 0}};
      SendMessageW(box, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
      // Posted after the help request has returned, by which time the failure box is closed.
      PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    } else {
      uitest::PressKey(box, VK_RETURN);
    }
  });
  EXPECT_EQ(helpApp->requests.size(), 1u);
  ASSERT_EQ(seen.size(), 2u) << seen[0].caption;
  EXPECT_EQ(seen[1].text, "启动帮助失败。");
  ASSERT_EQ(helpApp->requests.size(), 1u);
  EXPECT_EQ(helpApp->requests[0].second, 0x20000u + IDD_ABOUTBOX);
}

}  // namespace
