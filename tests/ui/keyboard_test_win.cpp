// Keys and message boxes need the real modal loop: these tests run the dialog with DoModal and
// drive it from inside, through posted steps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/ui/ui_harness_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/framework/shell_rules.h"
#include "ui/resource.h"

namespace {

using uitest::SetItemText;

// Runs the dialog in its real modal loop and acts on it from a script of steps. OnInitDialog posts
// the first step message, OnMessage runs one step for each such message, and a step that wants a
// successor calls Next as its last act. Results of a key are therefore read in the following step,
// after the loop has handled it. The steps write into locals of the test, which are checked once
// DoModal has returned.
const std::string kTitle = "Pagewisp转换工具";
const std::string kEmptyField = "请先选择待转换的Ebk2文件存放的目录或者待转换的Ebk2文件！";
// Messages from WM_APP up are left to applications, so this number does not meet a system or
// control message.
constexpr UINT WM_NEXT_STEP = WM_APP + 1;

// The main dialog running modally, with a script of steps, each run after the messages the one
// before it posted.
class ScriptedDialog : public CConverterDlg {
public:
  using Step = std::function<void(ScriptedDialog&)>;
  ScriptedDialog(const ConverterDlgServices& services, std::vector<Step> steps)
      : CConverterDlg(services), m_steps(std::move(steps)) {}
  HWND Hwnd() const { return m_hWnd; }
  // Posted, not sent: a sent message would run the next step inside the current one, before the
  // keys pressed there were handled.
  void Next() { PostMessageW(m_hWnd, WM_NEXT_STEP, 0, 0); }

protected:
  BOOL OnInitDialog() override {
    // The base class goes first, so the dialog is set up before a step can touch it. The posted
    // step waits in the queue until the modal loop takes it.
    const BOOL result = CConverterDlg::OnInitDialog();
    Next();
    return result;
  }
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message != WM_NEXT_STEP) return CConverterDlg::OnMessage(message, wParam, lParam, result);
    // The index moves on before the step runs, so a step message that arrives while a step is
    // inside a nested loop, such as a message box, gets the next step and not the same one again.
    // Messages past the end of the script do nothing.
    if (m_done < m_steps.size()) m_steps[m_done++](*this);
    return true;
  }

private:
  std::vector<Step> m_steps;
  std::size_t m_done = 0;
};

TEST(ConverterDialogKeys, EnterConvertsFromAFieldOrTheCheckBoxClicksAFocusedButtonAndEscEndsTheRun) {
  CWinApp app;
  uitest::RecordingSink sink;
  uitest::FakeFilePicker files;
  // These locals are declared before the dialog because the steps capture them by reference.
  int picksAfterButtonEnter = 0;
  HWND focusAfterTab = nullptr;
  HWND browseButton = nullptr;
  HWND focusAtStart = nullptr;
  HWND convertButton = nullptr;
  std::size_t messagesAfterFieldEnter = 0;
  std::string captionAfterEnter;
  ScriptedDialog* self = nullptr;

  ScriptedDialog dlg(ConverterDlgServices{&files, nullptr, &sink},
                     {
                         [&](ScriptedDialog& d) {
                           self = &d;
                           focusAtStart = GetFocus();
                           convertButton = d.GetDlgItem(IDOK);
                           browseButton = d.GetDlgItem(IDC_BROWSE_SOURCE);
                           SetFocus(d.GetDlgItem(IDC_SOURCE_PATH));
                           uitest::PressKey(d.Hwnd(), VK_RETURN);
                           d.Next();
                         },
                         [&](ScriptedDialog& d) {
                           // Counted before the second Enter, so the message can be credited to
                           // the field alone; the final count of two then leaves one for the check
                           // box.
                           messagesAfterFieldEnter = sink.messages.size();
                           SetFocus(d.GetDlgItem(IDC_BY_DIRECTORY));
                           uitest::PressKey(d.Hwnd(), VK_RETURN);
                           d.Next();
                         },
                         [&](ScriptedDialog& d) {
                           captionAfterEnter = uitest::TextOf(d.Hwnd());
                           // Tab from the source field reaches 浏览, as a user gets there.
                           SetFocus(d.GetDlgItem(IDC_SOURCE_PATH));
                           uitest::PressKey(d.Hwnd(), VK_TAB);
                           d.Next();
                         },
                         [&](ScriptedDialog& d) {
                           // Tab has been handled by now, so this is where the focus landed, and
                           // the Enter below goes to that button.
                           focusAfterTab = GetFocus();
                           uitest::PressKey(d.Hwnd(), VK_RETURN);
                           d.Next();
                         },
                         [&](ScriptedDialog& d) {
                           picksAfterButtonEnter = files.calls;
                           // If Esc ends the dialog, the step posted next is not run and DoModal
                           // returns IDCANCEL. If not, that step ends it with IDABORT and the test
                           // fails instead of hanging.
                           uitest::PressKey(d.Hwnd(), VK_ESCAPE);
                           d.Next();
                         },
                         // Reached only when Esc did not end the dialog.
                         [&](ScriptedDialog& d) { d.EndDialog(IDABORT); },
                     });
  app.m_pMainWnd = &dlg;
  const INT_PTR result = dlg.DoModal();

  // Set by the first step, so a null here means the script did not start and the other values say
  // nothing.
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(focusAtStart, convertButton);
  EXPECT_EQ(messagesAfterFieldEnter, 1u);
  EXPECT_EQ(sink.messages, (std::vector<std::string>{kEmptyField, kEmptyField}));
  // With empty fields Enter gives only the message; the caption stays as it was because no run
  // began.
  EXPECT_EQ(captionAfterEnter, kTitle);
  EXPECT_EQ(focusAfterTab, browseButton);
  EXPECT_EQ(picksAfterButtonEnter, 1);
  EXPECT_EQ(sink.messages.size(), 2u);  // Enter on 浏览 opened the picker instead of converting
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(app.m_pMainWnd, nullptr);  // the reference goes with the window
}

TEST(ConverterDialogKeys, MessagesShowInABoxOwnedByTheDialogWithTheProgramNameAsCaption) {
  CWinApp app;
  std::unique_ptr<uitest::ModalWatcher> watcher;
  HWND main = nullptr;
  // No services are given, so the message goes to a real box and not to a recording sink.
  ScriptedDialog dlg(ConverterDlgServices{},
                     {
                         [&](ScriptedDialog& d) {
                           main = d.Hwnd();
                           // The watcher must be in place before the command is sent, because that
                           // call does not return until the box is closed. Its callback closes the
                           // box with Enter.
                           watcher = std::make_unique<uitest::ModalWatcher>(
                               d.Hwnd(), [](HWND box) { uitest::PressKey(box, VK_RETURN); });
                           // Sent, not posted, so the box has come and gone before EndDialog
                           // below.
                           SendMessageW(d.Hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                           d.EndDialog(IDCANCEL);
                         },
                     });
  app.m_pMainWnd = &dlg;
  dlg.DoModal();

  ASSERT_TRUE(watcher);
  ASSERT_EQ(watcher->seen.size(), 1u);
  const uitest::SeenBox& box = watcher->seen[0];
  EXPECT_FALSE(watcher->forced);
  EXPECT_EQ(box.owner, main);
  // A disabled owner shows that the box was modal to the dialog.
  EXPECT_FALSE(box.ownerEnabled);
  EXPECT_EQ(box.text, kEmptyField);
  // The test program's own name: the display name follows whatever the program file is called.
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  const std::wstring expected = DisplayNameFromModulePath(module);
  // The expected name goes through the ANSI code page and then to UTF-8, the form in which the
  // captured caption is compared.
  EXPECT_EQ(uitest::Utf8Of(WideToAnsi(expected)), box.caption);
  EXPECT_EQ(box.buttons, 1);
  EXPECT_FALSE(box.hasIcon);
}

}  // namespace
