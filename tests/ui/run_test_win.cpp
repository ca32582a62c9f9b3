// A conversion run goes on a thread of its own: the window keeps handling messages, shows which book
// is converted, takes no input but Exit until the end, and shows failures and the outcome as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/ui_harness_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/resource.h"

namespace {

using uitest::Ansi;
using uitest::Click;
using uitest::TextOf;

const std::string kTitle = "Pagewisp转换工具";
const std::string kProgress = kTitle + " - 正在转换 ";
const std::string kSucceeded = kTitle + " - 文件转换成功！";
const std::string kFailed = kTitle + " - 文件转换失败!";
constexpr int kInputControls[] = {IDOK,           IDCANCEL,          IDC_SOURCE_PATH, IDC_BROWSE_SOURCE,
                                  IDC_TARGET_PATH, IDC_BROWSE_TARGET, IDC_BY_DIRECTORY};

// Records every message and lets a test act while the run waits for the message to be read.
class WatchingSink : public MessageSink {
public:
  std::vector<std::string> messages;
  std::vector<DWORD> threads;
  std::function<void()> whileShown;
  void ShowMessage(const std::string& utf8Text) override {
    messages.push_back(utf8Text);
    threads.push_back(GetCurrentThreadId());
    if (auto act = std::exchange(whileShown, nullptr)) act();
  }
};

class ConversionRunDialog : public ::testing::Test {
protected:
  void SetUp() override {
    dlg = std::make_unique<CConverterDlg>(ConverterDlgServices{&files, &folders, &sink});
    ASSERT_TRUE(dlg->Create());
    app.m_pMainWnd = dlg.get();
    hwnd = dlg->GetSafeHwnd();
  }
  void TearDown() override {
    dlg.reset();
    uitest::PumpMessages();
  }
  std::string Book(const std::string& name, const std::string& text) {
    const std::string path = dir / Ansi(name);
    nativefiles::Write(path, nativefiles::BookOf(text));
    return path;
  }
  bool RunEnded() { return uitest::PumpUntil([this] { return !dlg->IsRunning(); }); }

  CWinApp app;
  uitest::FakeFilePicker files;
  uitest::FakeFolderPicker folders;
  WatchingSink sink;
  std::unique_ptr<CConverterDlg> dlg;
  HWND hwnd = nullptr;
  testsupport::TempDir dir;
};

// The failure of the last of three books holds the run open; meanwhile every way in but Exit is tried.
TEST_F(ConversionRunDialog, RunRefusesEveryInputUntilItsEndThenShowsTheOutcomeAsBefore) {
  nativefiles::Write(dir / "c.ebk2", "not a book");
  files.answers.push_back(std::vector<std::string>{Book("a.ebk2", "甲"), Book("b.ebk2", "乙"), dir / "c.ebk2"});
  Click(hwnd, IDC_BROWSE_SOURCE);
  const std::string sourceText = uitest::ItemText(hwnd, IDC_SOURCE_PATH);

  bool running = false;
  std::vector<int> enabledDuringRun;
  std::string progressCaption;
  bool aliveAfterInput = false;
  BOOL modeAfterClick = TRUE;
  int picksAfterClick = -1;
  std::size_t messagesAfterSecondConvert = 0;
  std::size_t pickAfterDrop = 99;
  std::size_t boxesAfterAbout = 99;
  sink.whileShown = [&] {
    running = dlg->IsRunning();
    for (int id : kInputControls)
      if (IsWindowEnabled(GetDlgItem(hwnd, id))) enabledDuringRun.push_back(id);
    uitest::PumpUntil([&] { return TextOf(hwnd) == kProgress + "3/3"; }, 5000);
    progressCaption = TextOf(hwnd);

    // Straight to the dialog, past the disabled controls. An accepted second Convert would stop at
    // the emptied field with a message.
    uitest::SetItemText(hwnd, IDC_SOURCE_PATH, "");
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    messagesAfterSecondConvert = sink.messages.size();
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BY_DIRECTORY, BN_CLICKED), 0);
    modeAfterClick = dlg->m_bByDirectory;
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_SOURCE, BN_CLICKED), 0);
    picksAfterClick = files.calls;
    SendMessageW(hwnd, WM_DROPFILES,
                 reinterpret_cast<WPARAM>(uitest::MakeDrop({Utf8ToWide(uitest::Utf8Of(dir / "a.ebk2"))})), 0);
    pickAfterDrop = dlg->m_arrSelected.size();
    {
      uitest::ModalWatcher watcher(hwnd, [](HWND box) { PostMessageW(box, WM_COMMAND, IDCANCEL, 0); });
      SendMessageW(hwnd, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
      uitest::PumpMessages();
      boxesAfterAbout = watcher.seen.size();
    }
    // Exit, Esc and the close box stop the run instead (stop_test_win.cpp).
    uitest::PumpMessages();
    aliveAfterInput = IsWindow(hwnd) && dlg->IsRunning();
    uitest::SetItemText(hwnd, IDC_SOURCE_PATH, uitest::Utf8Of(sourceText));
  };

  Click(hwnd, IDOK);
  ASSERT_TRUE(RunEnded());

  EXPECT_TRUE(running);
  EXPECT_EQ(enabledDuringRun, std::vector<int>{IDCANCEL});  // Exit stops the run
  EXPECT_EQ(progressCaption, kProgress + "3/3");
  EXPECT_EQ(messagesAfterSecondConvert, 1u);
  EXPECT_FALSE(modeAfterClick);
  EXPECT_EQ(picksAfterClick, 1);
  EXPECT_EQ(pickAfterDrop, 0u);
  EXPECT_EQ(boxesAfterAbout, 0u);
  EXPECT_TRUE(aliveAfterInput);

  // The end: as before, with the failure shown once, on the window's own thread.
  EXPECT_EQ(TextOf(hwnd), kFailed);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_NE(sink.messages[0].find("c.ebk2"), std::string::npos);
  EXPECT_EQ(sink.threads[0], GetCurrentThreadId());
  EXPECT_EQ(nativefiles::Read(dir / "a.txt"), nativefiles::TextFileOf("甲"));
  EXPECT_EQ(nativefiles::Read(dir / "b.txt"), nativefiles::TextFileOf("乙"));
  for (int id : kInputControls) {
    if (id == IDC_BROWSE_TARGET) continue;  // hidden in file mode, but enabled as before
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, id))) << id;
  }
  EXPECT_TRUE(uitest::IsReadOnly(hwnd, IDC_SOURCE_PATH));  // three were picked: the list stays locked
  EXPECT_TRUE(dlg->m_arrSelected.empty());

  // Input counts again: the next Convert runs (the list is empty: nothing to convert is a success).
  Click(hwnd, IDOK);
  ASSERT_TRUE(RunEnded());
  EXPECT_EQ(TextOf(hwnd), kSucceeded);
  Click(hwnd, IDCANCEL);
  EXPECT_FALSE(IsWindow(hwnd));
}

// Every caption a window is given, read right after it took it: a run on every core may pass through
// its progress between two looks of a test that polls.
class CaptionRecorder {
public:
  explicit CaptionRecorder(HWND window) : window_(window) {
    recorder_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, &CaptionRecorder::Hook, nullptr, GetCurrentThreadId());
  }
  ~CaptionRecorder() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    recorder_ = nullptr;
  }
  CaptionRecorder(const CaptionRecorder&) = delete;
  CaptionRecorder& operator=(const CaptionRecorder&) = delete;
  bool hooked() const { return hook_ != nullptr; }
  std::vector<std::string> captions;

private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && recorder_ != nullptr && call->hwnd == recorder_->window_ && call->message == WM_SETTEXT)
      recorder_->captions.push_back(TextOf(call->hwnd));
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline CaptionRecorder* recorder_ = nullptr;  // the hook has no other way to reach it
  HWND window_;
  HHOOK hook_ = nullptr;
};

// A run over many books: the caption counts them while the window handles its messages between books.
TEST_F(ConversionRunDialog, LongRunCountsItsBooksInTheCaptionAndEndsWithTheStatus) {
  // Enough books that converting them on every core outlasts the caption's interval many times over.
  constexpr int kBooks = 600;
  const std::string source = dir / "in";
  const std::string out = dir / "out";
  nativefiles::MakeFolder(source);
  nativefiles::MakeFolder(out);
  for (int i = 0; i < kBooks; ++i) Book("in\\" + std::to_string(i) + ".ebk2", std::string(3000, 'x'));
  Click(hwnd, IDC_BY_DIRECTORY);
  folders.answers = {source, out};
  Click(hwnd, IDC_BROWSE_SOURCE);
  Click(hwnd, IDC_BROWSE_TARGET);

  CaptionRecorder recorder(hwnd);
  ASSERT_TRUE(recorder.hooked());
  Click(hwnd, IDOK);
  ASSERT_TRUE(uitest::PumpUntil([&] { return !dlg->IsRunning(); }));
  EXPECT_EQ(TextOf(hwnd), kSucceeded);

  std::string ofAll = "/";  // appended, not "/" + ...: GCC 12 warns falsely (-Wrestrict) on that form here
  ofAll += std::to_string(kBooks);
  std::vector<int> counted;
  for (const std::string& caption : recorder.captions) {
    if (caption.rfind(kProgress, 0) != 0) continue;
    const std::string count = caption.substr(kProgress.size());
    EXPECT_EQ(count.substr(count.find('/')), ofAll) << caption;
    counted.push_back(std::stoi(count));
  }
  std::string seen;
  for (const std::string& caption : recorder.captions) seen += "\n  " + caption;
  ASSERT_FALSE(counted.empty()) << "no progress in the caption; captions:" << seen;
  EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
  EXPECT_GE(counted.front(), 1);
  EXPECT_LE(counted.back(), kBooks);
  for (int i = 0; i < kBooks; ++i) EXPECT_TRUE(nativefiles::Exists(out + "\\" + std::to_string(i) + ".txt")) << i;
  EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
