// Drives the real dialogs in-process: fake pickers and a recording message sink behind the dialog's
// seams, helpers to read what the window shows, and a watcher for boxes that run modally.
#ifndef PAGEWISP_TESTS_UI_UI_HARNESS_WIN_H
#define PAGEWISP_TESTS_UI_UI_HARNESS_WIN_H

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ebk2_builder.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/message_sink.h"
#include "ui/pickers.h"

namespace uitest {

class FakeFilePicker : public FilePicker {
public:
  // Each answer is used once; nullopt answers like a cancel.
  std::deque<std::optional<std::vector<std::string>>> answers;
  int calls = 0;
  bool PickFiles(HWND owner, std::vector<std::string>& paths) override;
};

class FakeFolderPicker : public FolderPicker {
public:
  std::deque<std::string> answers;  // "" answers like a cancel
  int calls = 0;
  std::string PickFolder(HWND owner) override;
};

class RecordingSink : public MessageSink {
public:
  std::vector<std::string> messages;
  void ShowMessage(const std::string& utf8Text) override { messages.push_back(utf8Text); }
};

// What a window shows, as UTF-8.
std::string TextOf(HWND window);
std::string ItemText(HWND dialog, int id);
bool IsReadOnly(HWND dialog, int id);
bool IsShown(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::string& utf8);
// A click as the user makes it: the button is pressed and notifies the dialog.
void Click(HWND dialog, int id);
// Every entry of a folder, sub-folders and temporary files included, by name (not . and ..).
std::vector<std::string> NamesIn(const std::string& folder);
// Our own UTF-8 text as a byte string in this process's code page (paths, members), and back.
std::string Ansi(const std::string& utf8);
std::string Utf8Of(const std::string& ansi);

// A box that some window opened modally, as the watcher saw it.
struct SeenBox {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::string caption;
  std::string text;        // the texts of its static controls, joined by '\n'
  int buttons = 0;         // visible push buttons
  bool hasIcon = false;    // a visible static icon
  bool ownerEnabled = true;
};

// Watches, while a modal loop runs on this thread, for a new top-level dialog window of this
// thread other than `ignore`; records it and hands it to `close`, which must end it (by keys, a
// command or a close request). A box that is still open after about five seconds is ended by force,
// and then `forced` is set. Only one watcher at a time.
class ModalWatcher {
public:
  ModalWatcher(HWND ignore, std::function<void(HWND)> close);
  ~ModalWatcher();
  ModalWatcher(const ModalWatcher&) = delete;
  ModalWatcher& operator=(const ModalWatcher&) = delete;

  std::vector<SeenBox> seen;
  bool forced = false;

private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void OnTick();

  HWND m_ignore;
  std::function<void(HWND)> m_close;
  UINT_PTR m_timer = 0;
  HWND m_current = nullptr;
  int m_ticks = 0;
};

// Runs the thread's messages until nothing is queued.
void PumpMessages();
// Runs the thread's messages until done() holds; false when it still does not after timeoutMs.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 60000);

// A drop of these paths as the shell makes it: a movable global block with DROPFILES and the wide
// paths, each ended by a zero and the whole by a second one. The receiver of WM_DROPFILES frees it.
HGLOBAL MakeDrop(const std::vector<std::wstring>& paths);

// Ways to close a dialog box as a user does.
void PressKey(HWND box, WPARAM key);  // posted to the box's focused control, or the box
void CloseByCaptionButton(HWND box);

// The main dialog, in this process, with fake pickers and a sink of type Sink behind its seams; a
// test of the window opens it in SetUp (or later, with OpenWindow, after it set up its files).
template <class Sink = RecordingSink>
class DialogTest : public ::testing::Test {
protected:
  void SetUp() override { OpenWindow(); }
  void TearDown() override {
    dlg.reset();
    PumpMessages();
  }
  // startPaths, when given, are the paths the program was started with (Open with, Send To).
  void OpenWindow(const std::optional<std::vector<std::string>>& startPaths = std::nullopt) {
    dlg = std::make_unique<CConverterDlg>(ConverterDlgServices{&files, &folders, &sink});
    if (startPaths) dlg->SetStartPaths(*startPaths);
    ASSERT_TRUE(dlg->Create());
    app.m_pMainWnd = dlg.get();
    hwnd = dlg->GetSafeHwnd();
  }

  CWinApp app;
  FakeFilePicker files;
  FakeFolderPicker folders;
  Sink sink;
  std::unique_ptr<CConverterDlg> dlg;
  HWND hwnd = nullptr;
  testsupport::TempDir dir;
};

}  // namespace uitest

#endif
