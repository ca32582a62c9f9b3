// What a book that fails leaves, at the window: an older text of its name untouched; where there was
// none, the blocks before the damage. The run still stops at the failure with its message and caption.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/jobs/native_files.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"
#include "tests/support/half_damaged_book.h"
#include "tests/ui/ui_harness_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/resource.h"

namespace {

using uitest::Ansi;
using uitest::Click;

// Drives the converter dialog inside the test process through a run that meets a damaged book. A
// test queues answers for the file or folder picker, clicks the browse buttons that use them up,
// and lets Convert pump messages until the run is over; then it checks the caption, the one
// message and the texts on disk. The dialog and its message sink live through both rounds of a
// test's loop, so each round first clears what the last one left.
const std::string kFailed = "Pagewisp转换工具 - 文件转换失败!";

class FailedBookAtTheWindow : public uitest::DialogTest<> {
protected:
  // The click only starts the run. Messages are pumped until IsRunning turns false, so the checks
  // that follow see the final caption and files.
  void Convert() {
    Click(hwnd, IDOK);
    EXPECT_TRUE(uitest::PumpUntil([this] { return !dlg->IsRunning(); }));
  }
  // The run stopped at the damaged book, named it once, and says so in the caption.
  void ExpectStoppedAt(const std::string& damagedName) {
    EXPECT_EQ(uitest::TextOf(hwnd), kFailed);
    // Asserted because the next line reads messages[0]. Exactly one message also shows that the
    // good book raised none.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find(damagedName), std::string::npos) << sink.messages[0];
  }

};

// The mark and the two characters ahead of the damage: 2 + 4 = 6 bytes.
const std::string kPartText = testsupport::kUtf16LeBom + testsupport::Utf16Le("学而");

TEST_F(FailedBookAtTheWindow, PickOfTwoKeepsAnOlderTextAndWhereNoneStoodTheBlocksBeforeTheDamage) {
  for (const bool olderText : {true, false}) {
    SCOPED_TRACE(olderText ? "an older text" : "no text yet");
    // Without this the second round would count the first round's message as well and find two.
    sink.messages.clear();
    const std::string good = dir / Ansi("好.ebk2");
    const std::string damaged = dir / Ansi("坏.ebk2");
    const std::string damagedText = dir / Ansi("坏.txt");
    nativefiles::Write(good, nativefiles::BookOf("甲"));
    nativefiles::Write(damaged, testsupport::HalfDamagedBook());
    // Clears what the last round left, so that the false round really starts with no text. On a
    // missing file the call just fails.
    DeleteFileA(damagedText.c_str());
    if (olderText) nativefiles::Write(damagedText, "older text");
    // The good book comes first, so its text shows that books converted before the failure are
    // kept.
    files.answers.push_back(std::vector<std::string>{good, damaged});
    Click(hwnd, IDC_BROWSE_SOURCE);

    Convert();

    ExpectStoppedAt("坏.ebk2");
    EXPECT_EQ(nativefiles::Read(dir / Ansi("好.txt")), nativefiles::TextFileOf("甲"));
    EXPECT_EQ(nativefiles::Read(damagedText), olderText ? "older text" : kPartText);
  }
}

TEST_F(FailedBookAtTheWindow, DirectoryModeKeepsAnOlderTextAndWhereNoneStoodTheBlocksBeforeTheDamage) {
  const std::string source = dir / Ansi("源");
  const std::string out = dir / "out";
  nativefiles::MakeFolder(source);
  nativefiles::MakeFolder(out);
  nativefiles::Write(source + "\\" + Ansi("坏.ebk2"), testsupport::HalfDamagedBook());
  // Clicked once, outside the loop: it is a check box, and a second click would switch directory
  // mode off again.
  Click(hwnd, IDC_BY_DIRECTORY);
  for (const bool olderText : {true, false}) {
    SCOPED_TRACE(olderText ? "an older text" : "no text yet");
    sink.messages.clear();
    const std::string damagedText = out + "\\" + Ansi("坏.txt");
    DeleteFileA(damagedText.c_str());
    if (olderText) nativefiles::Write(damagedText, "older text");
    // In the order of the two clicks below: the source is asked for first, then the target.
    folders.answers = {source, out};
    Click(hwnd, IDC_BROWSE_SOURCE);
    Click(hwnd, IDC_BROWSE_TARGET);

    Convert();

    ExpectStoppedAt("坏.ebk2");
    EXPECT_EQ(nativefiles::Read(damagedText), olderText ? "older text" : kPartText);
  }
}

}  // namespace
