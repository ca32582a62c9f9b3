// Books and folders dropped onto the window, or named at start, are picked as the pickers would pick them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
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
using uitest::ItemText;
using uitest::Utf8Of;

// The window's state that ExpectShown compares after a pick. In file mode source and target are
// space-joined lists; in directory mode both are the one folder and selected is 0.
struct Shown {
  bool byDirectory;
  std::string source;  // UTF-8, with {dir} for the test's folder
  std::string target;
  int selected;
  bool locked;
};

class OpenedPaths : public uitest::DialogTest<> {
protected:
  // Creates just the two folders. Most tests drop books that exist by name alone, so a path with
  // no file behind it still has to be picked as a book.
  void SetUp() override {
    nativefiles::MakeFolder(dir / Ansi("书库"));
    nativefiles::MakeFolder(dir / "other");
  }
  void Open(const std::vector<std::string>& startPaths = {}) { OpenWindow(startPaths); }
  // A real WM_DROPFILES, as the shell sends it; the dialog frees the drop.
  void Drop(const std::vector<std::string>& utf8Names) {
    std::vector<std::wstring> paths;
    // The folder's path is turned into UTF-8 before the UTF-8 name is joined to it, so that the
    // whole path is widened from one encoding.
    for (const std::string& name : utf8Names) paths.push_back(Utf8ToWide(Utf8Of(dir.path()) + "\\" + name));
    // Sent rather than posted: the handler has finished when this returns, so the caller can check
    // the fields at once.
    SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(uitest::MakeDrop(paths)), 0);
  }
  std::string Expand(std::string text) const {
    // Replaces every mark, five characters each, searching again from the start: the source of two
    // dropped books holds two of them. The loop ends because the folder's own path does not
    // contain the mark.
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, Utf8Of(dir.path()));
    return text;
  }
  void ExpectShown(const Shown& want) {
    // The member and the check box are compared separately, so a mode changed in one of them alone
    // fails.
    EXPECT_EQ(dlg->m_bByDirectory != FALSE, want.byDirectory);
    EXPECT_EQ(SendDlgItemMessageW(hwnd, IDC_BY_DIRECTORY, BM_GETCHECK, 0, 0),
              want.byDirectory ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(uitest::IsShown(hwnd, IDC_BROWSE_TARGET), want.byDirectory);
    EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_PATH), Expand(want.source));
    EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), Expand(want.target));
    EXPECT_EQ(dlg->m_nSelected, want.selected);
    EXPECT_EQ(dlg->m_arrSelected.size(), static_cast<std::size_t>(want.selected));
    // Both fields lock together: editable for a single book, read-only for several books or a
    // folder.
    EXPECT_EQ(uitest::IsReadOnly(hwnd, IDC_SOURCE_PATH), want.locked);
    EXPECT_EQ(uitest::IsReadOnly(hwnd, IDC_TARGET_PATH), want.locked);
  }

};

TEST_F(OpenedPaths, DropPicksBooksAsTheFilePickerAndOneFolderAsTheFolderPicker) {
  struct Case {
    const char* what;
    bool startByDirectory;
    std::vector<std::string> dropped;
    Shown shown;
  };
  // In file mode a space follows each path, the last one too, so one book a.ebk reads "{dir}\a.ebk
  // " with the target "{dir}\a.txt ". A folder is shown without the space.
  const std::vector<Case> cases = {
      {"one book: both fields editable", false, {"红楼梦.ebk2"},
       {false, "{dir}\\红楼梦.ebk2 ", "{dir}\\红楼梦.txt ", 1, false}},
      {"several books: the list", false, {"a.ebk", "b.ebk2"},
       {false, "{dir}\\a.ebk {dir}\\b.ebk2 ", "{dir}\\a.txt {dir}\\b.txt ", 2, true}},
      {"books in directory mode: back to file mode", true, {"a.ebk"}, {false, "{dir}\\a.ebk ", "{dir}\\a.txt ", 1, false}},
      {"one folder: directory mode, source and target", false, {"书库"}, {true, "{dir}\\书库", "{dir}\\书库", 0, true}},
      {"one folder in directory mode", true, {"书库"}, {true, "{dir}\\书库", "{dir}\\书库", 0, true}},
      {"a folder among books: the books", false, {"书库", "a.ebk", "b.ebk"},
       {false, "{dir}\\a.ebk {dir}\\b.ebk ", "{dir}\\a.txt {dir}\\b.txt ", 2, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    // The click toggles the mode, so it gives directory mode only from a window still in file
    // mode; that is why each case opens its own.
    if (c.startByDirectory) uitest::Click(hwnd, IDC_BY_DIRECTORY);
    Drop(c.dropped);
    ExpectShown(c.shown);
  }
}

TEST_F(OpenedPaths, DropOfFoldersOnlyChangesNothing) {
  Open();
  // Gives the window a pick to keep: two books under C:\, outside the test's folder, so any trace
  // of the drop would show. Two folders are neither a book list nor the single folder that
  // switches the mode.
  files.answers.push_back(std::vector<std::string>{"C:\\x.ebk", "C:\\y.ebk"});
  uitest::Click(hwnd, IDC_BROWSE_SOURCE);
  Drop({"书库", "other"});
  ExpectShown({false, "C:\\x.ebk C:\\y.ebk ", "C:\\x.txt C:\\y.txt ", 2, true});
}

TEST_F(OpenedPaths, PathsNamedAtStartArePickedWhenTheWindowOpens) {
  Open({dir / "a.ebk2", dir / "b.ebk"});
  ExpectShown({false, "{dir}\\a.ebk2 {dir}\\b.ebk ", "{dir}\\a.txt {dir}\\b.txt ", 2, true});
  dlg.reset();
  Open({dir / Ansi("书库")});
  ExpectShown({true, "{dir}\\书库", "{dir}\\书库", 0, true});
}

// What a drop picked is what Convert converts.
TEST_F(OpenedPaths, DroppedBooksConvertBesideThemselves) {
  // Unlike the other tests, this one needs real books, because the conversion reads them.
  nativefiles::Write(dir / "a.ebk2", nativefiles::BookOf("甲"));
  nativefiles::Write(dir / "b.ebk2", nativefiles::BookOf("乙"));
  Open();
  Drop({"a.ebk2", "b.ebk2"});
  uitest::Click(hwnd, IDOK);
  // The run goes on after the click returns. The caption and the text files are final only once it
  // has stopped, so a timeout ends the test here.
  ASSERT_TRUE(uitest::PumpUntil([this] { return !dlg->IsRunning(); }));
  EXPECT_EQ(uitest::TextOf(hwnd), "Pagewisp转换工具 - 文件转换成功！");
  EXPECT_EQ(nativefiles::Read(dir / "a.txt"), nativefiles::TextFileOf("甲"));
  EXPECT_EQ(nativefiles::Read(dir / "b.txt"), nativefiles::TextFileOf("乙"));
}

}  // namespace
