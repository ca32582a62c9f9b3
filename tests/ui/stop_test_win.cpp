// Leaving during a run: Exit, the close box and a close request stop the run after the book under
// way, and the window closes once it has ended; a listing under way stops at once and shows its count.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/ui_harness_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/resource.h"

namespace {

using uitest::TextOf;

const std::string kTitle = "Pagewisp转换工具";
const std::string kConverting = kTitle + " - 正在转换 ";
const std::string kListing = kTitle + " - 正在查找 ";
const std::string kSucceeded = kTitle + " - 文件转换成功！";

using uitest::NamesIn;

std::string TextOfBook(int i) { return "第" + std::to_string(i) + "本书。" + std::string(500, 'x'); }

class StopDialog : public uitest::DialogTest<> {
protected:
  void SetUp() override {
    nativefiles::MakeFolder(source);
    nativefiles::MakeFolder(out);
    OpenWindow();
  }
  // books books named 0.ebk2 ... in folders of perFolder books each (0\, 1\, ...).
  void MakeBooks(int books, int perFolder) {
    for (int i = 0; i < books; ++i) {
      const std::string folder = source + "\\" + std::to_string(i / perFolder);
      if (i % perFolder == 0) nativefiles::MakeFolder(folder);
      nativefiles::Write(folder + "\\" + std::to_string(i) + ".ebk2", nativefiles::BookOf(TextOfBook(i)));
    }
  }
  // A directory run from source into out; at the first caption that starts with `when`, act once.
  // Returns every caption seen, in order, without repeats.
  std::vector<std::string> RunAndAct(const std::string& when, const std::function<void()>& act) {
    uitest::Click(hwnd, IDC_BY_DIRECTORY);
    folders.answers = {source, out};
    uitest::Click(hwnd, IDC_BROWSE_SOURCE);
    uitest::Click(hwnd, IDC_BROWSE_TARGET);
    std::vector<std::string> captions;
    bool acted = false;
    uitest::Click(hwnd, IDOK);
    const bool ended = uitest::PumpUntil([&] {
      if (!IsWindow(hwnd)) return true;
      const std::string caption = TextOf(hwnd);
      if (captions.empty() || captions.back() != caption) captions.push_back(caption);
      if (!acted && act && caption.rfind(when, 0) == 0) {
        acted = true;
        act();
      }
      return !dlg->IsRunning();
    });
    EXPECT_TRUE(ended);
    return captions;
  }
  // Every text in out is whole; returns how many there are.
  std::size_t WholeTextsInOut() {
    std::size_t texts = 0;
    for (const std::string& name : NamesIn(out)) {
      // A temporary file (".N.txt.....part") or anything else but N.txt is left over.
      const int book = std::isdigit(static_cast<unsigned char>(name[0])) ? std::stoi(name) : -1;
      EXPECT_EQ(name, std::to_string(book) + ".txt") << "not a finished text";
      if (book < 0) continue;
      EXPECT_EQ(nativefiles::Read(out + "\\" + name), nativefiles::TextFileOf(TextOfBook(book))) << name;
      ++texts;
    }
    return texts;
  }

  std::string source = dir / "in";
  std::string out = dir / "out";
};

TEST_F(StopDialog, ExitOrACloseRequestDuringTheBooksEndsTheRunAfterTheBookUnderWayThenTheWindow) {
  constexpr int kBooks = 400;
  MakeBooks(kBooks, kBooks);
  const struct Way {
    const char* name;
    std::function<void(HWND)> leave;
  } ways[] = {
      {"退出", [](HWND main) { uitest::Click(main, IDCANCEL); }},
      {"close request", [](HWND main) { SendMessageW(main, WM_CLOSE, 0, 0); }},
      {"close box", [](HWND main) { SendMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4", [](HWND main) { PostMessageW(main, WM_SYSKEYDOWN, VK_F4, 0x20000001); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    if (!IsWindow(hwnd)) OpenWindow();
    bool exitEnabled = false;
    RunAndAct(kConverting, [&] {
      exitEnabled = IsWindowEnabled(GetDlgItem(hwnd, IDCANCEL)) != FALSE;
      way.leave(hwnd);
    });
    EXPECT_TRUE(exitEnabled);
    EXPECT_FALSE(IsWindow(hwnd)) << "the window stayed after the run";
    const std::size_t texts = WholeTextsInOut();
    EXPECT_GE(texts, 1u);
    EXPECT_LT(texts, static_cast<std::size_t>(kBooks));
    EXPECT_TRUE(sink.messages.empty());
    for (const std::string& name : NamesIn(out)) DeleteFileA((out + "\\" + name).c_str());
  }
}

// Closed at the first book, so that only the listing runs in full.
TEST_F(StopDialog, ACaptionCountsTheFilesFoundWhileTheFoldersAreListedThenTheBooks) {
  constexpr int kBooks = 1500;
  MakeBooks(kBooks, 10);
  const std::vector<std::string> captions = RunAndAct(kConverting, [&] { SendMessageW(hwnd, WM_CLOSE, 0, 0); });

  std::vector<std::size_t> found;
  std::size_t firstConverting = captions.size();
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (captions[i].rfind(kListing, 0) == 0) {
      EXPECT_LT(i, firstConverting) << "listing after converting began: " << captions[i];
      found.push_back(std::stoul(captions[i].substr(kListing.size())));
    } else if (captions[i].rfind(kConverting, 0) == 0 && firstConverting == captions.size()) {
      firstConverting = i;
    }
  }
  ASSERT_FALSE(found.empty()) << "no listing count in the caption";
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
  EXPECT_GE(found.front(), 1u);
  EXPECT_LE(found.back(), static_cast<std::size_t>(kBooks));
  ASSERT_LT(firstConverting, captions.size()) << "no book count in the caption";
  const std::string& converting = captions[firstConverting];
  std::string ofAll = "/";  // appended, not "/" + ...: GCC 12 warns falsely (-Wrestrict) on that form here
  ofAll += std::to_string(kBooks);
  EXPECT_EQ(converting.substr(converting.find('/')), ofAll) << converting;
}

TEST_F(StopDialog, ACloseRequestWhileTheFoldersAreListedEndsTheRunBeforeAnyBook) {
  MakeBooks(1500, 10);
  bool closed = false;
  const std::vector<std::string> captions = RunAndAct(kListing, [&] {
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    closed = true;
  });
  ASSERT_TRUE(closed) << "the listing was never seen";
  EXPECT_FALSE(IsWindow(hwnd));
  for (const std::string& caption : captions) EXPECT_NE(caption.rfind(kConverting, 0), 0u) << caption;
  EXPECT_EQ(WholeTextsInOut(), 0u);
}

}  // namespace
