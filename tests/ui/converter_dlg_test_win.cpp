// The main dialog's state rules, driven in-process on the real window with fake pickers.
#include <gtest/gtest.h>

#include <algorithm>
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

using uitest::Ansi;
using uitest::Click;
using uitest::IsReadOnly;
using uitest::IsShown;
using uitest::ItemText;
using uitest::SetItemText;
using uitest::TextOf;

// Captions and messages are kept in UTF-8 here, the form the harness's readers are compared in;
// the dialog's own string members are compared through Ansi instead.
const std::string kTitle = "Pagewisp转换工具";
const std::string kSucceeded = kTitle + " - 文件转换成功！";
// This caption ends in an ASCII exclamation mark, while the one for success ends in the full-width
// one.
const std::string kFailed = kTitle + " - 文件转换失败!";
const std::string kEmptyField = "请先选择待转换的Ebk2文件存放的目录或者待转换的Ebk2文件！";

// The fixture's base supplies what the tests share: the window hwnd and its object dlg, the folder
// dir, the scripted pickers files and folders, and sink, which gathers the messages.
class ConverterDialog : public uitest::DialogTest<> {
protected:

  // A book on disk whose text is text; returns its path in the process code page.
  std::string Book(const std::string& utf8Name, const std::string& text) {
    // The name may hold subfolders, as in 源\子\深.ebk2; the tests make those folders before they
    // call this.
    const std::string path = dir / Ansi(utf8Name);
    nativefiles::Write(path, nativefiles::BookOf(text));
    return path;
  }
  static std::string TextFile(const std::string& text) { return nativefiles::TextFileOf(text); }
  // The click toggles the mode, so a second call leads back to file mode.
  void ByDirectory() { Click(hwnd, IDC_BY_DIRECTORY); }
  // A click on 转换, then the run on its thread to its end.
  void Convert() {
    Click(hwnd, IDOK);
    // The window's messages are pumped while the run's thread works. When Convert is refused, no
    // run is under way and the wait has nothing to wait for.
    EXPECT_TRUE(uitest::PumpUntil([this] { return !dlg->IsRunning(); }));
  }
  std::string Caption() const { return TextOf(hwnd); }

};

TEST_F(ConverterDialog, StartsInFileModeWithEmptyEditableFields) {
  EXPECT_EQ(Caption(), kTitle);
  EXPECT_EQ(dlg->m_strTitle, Ansi(kTitle));
  // The mode box is read from the control itself, not from the dialog's member, so this checks
  // what the user sees.
  EXPECT_EQ(SendDlgItemMessageW(hwnd, IDC_BY_DIRECTORY, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  for (int field : {IDC_SOURCE_PATH, IDC_TARGET_PATH}) {
    EXPECT_EQ(ItemText(hwnd, field), "");
    EXPECT_FALSE(IsReadOnly(hwnd, field));
  }
  EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_LABEL), "选择要转换的文件：");
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_LABEL), "转换输出的文件：");
  EXPECT_FALSE(IsShown(hwnd, IDC_BROWSE_TARGET));
  EXPECT_EQ(dlg->m_nSelected, 0);
  EXPECT_TRUE(dlg->m_arrSelected.empty());

  // Both icons are the program icon, which the minimised window also offers for dragging.
  ASSERT_NE(dlg->m_hIcon, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0)), dlg->m_hIcon);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)), dlg->m_hIcon);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_QUERYDRAGICON, 0, 0)), dlg->m_hIcon);

  // The about item closes the system menu, behind a separator.
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = GetMenuItemCount(menu);
  // Guards the count - 2 below, which must name an existing item.
  ASSERT_GE(count, 2);
  EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
  wchar_t text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"关于 Pagewisp(&A)...");
  EXPECT_TRUE(GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
}

TEST_F(ConverterDialog, PickOfOneFileShowsItWithATrailingBlankAndKeepsFieldsEditable) {
  // Each click on the file button uses up one answer: a list of paths is a pick, and nullopt is a
  // cancel.
  files.answers.push_back(std::vector<std::string>{Ansi("D:\\书\\a.ebk2")});
  Click(hwnd, IDC_BROWSE_SOURCE);

  EXPECT_EQ(dlg->m_nSelected, 1);
  // The field is built by putting a blank after every path, so even a single one ends in a blank.
  EXPECT_EQ(dlg->m_strSource, Ansi("D:\\书\\a.ebk2 "));
  EXPECT_EQ(dlg->m_strTarget, Ansi("D:\\书\\a.txt "));
  EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_PATH), "D:\\书\\a.ebk2 ");
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), "D:\\书\\a.txt ");
  EXPECT_FALSE(IsReadOnly(hwnd, IDC_SOURCE_PATH));
  EXPECT_FALSE(IsReadOnly(hwnd, IDC_TARGET_PATH));
}

TEST_F(ConverterDialog, PickOfThreeFilesListsThemInOrderAndLocksTheFields) {
  // The names are out of alphabetical order, so a sorted list would fail. The last has no
  // extension and gains .txt, where the others have theirs replaced.
  files.answers.push_back(std::vector<std::string>{"C:\\b\\z.ebk", "C:\\b\\a.ebk2", "C:\\b\\m"});
  Click(hwnd, IDC_BROWSE_SOURCE);

  EXPECT_EQ(dlg->m_nSelected, 3);
  EXPECT_EQ(dlg->m_arrSelected, (std::vector<std::string>{"C:\\b\\z.ebk", "C:\\b\\a.ebk2", "C:\\b\\m"}));
  EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_PATH), "C:\\b\\z.ebk C:\\b\\a.ebk2 C:\\b\\m ");
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), "C:\\b\\z.txt C:\\b\\a.txt C:\\b\\m.txt ");
  // Several paths in one field are only a display of the list, so the fields do not accept typing.
  EXPECT_TRUE(IsReadOnly(hwnd, IDC_SOURCE_PATH));
  EXPECT_TRUE(IsReadOnly(hwnd, IDC_TARGET_PATH));
}

// The field once showed a.txt twice where the run writes a (2).txt for the second book.
TEST_F(ConverterDialog, PickOfBooksSharingATextNameShowsTheNamesTheRunWrites) {
  // Only the extensions differ, so both books would ask for a.txt; the second has to show the
  // numbered name.
  files.answers.push_back(std::vector<std::string>{"C:\\b\\a.ebk", "C:\\b\\a.ebk2"});
  Click(hwnd, IDC_BROWSE_SOURCE);

  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), "C:\\b\\a.txt C:\\b\\a (2).txt ");
}

TEST_F(ConverterDialog, CancelledPickKeepsEverythingButDropsTextTypedSinceTheLastRead) {
  // One file leaves the fields editable and three lock them, so the two rounds cover a cancel in
  // both states.
  for (std::size_t picked : {1u, 3u}) {
    SCOPED_TRACE(picked);
    // The same path is repeated picked times, as only the number of files matters here.
    files.answers.push_back(std::vector<std::string>(picked, "C:\\x.ebk2"));
    Click(hwnd, IDC_BROWSE_SOURCE);
    const std::string source = ItemText(hwnd, IDC_SOURCE_PATH);
    const std::string target = ItemText(hwnd, IDC_TARGET_PATH);
    const bool locked = IsReadOnly(hwnd, IDC_SOURCE_PATH);

    // Changes the control alone; the cancel below must bring back the text that stood there after
    // the pick.
    SetItemText(hwnd, IDC_SOURCE_PATH, "typed");
    files.answers.push_back(std::nullopt);
    Click(hwnd, IDC_BROWSE_SOURCE);

    EXPECT_EQ(dlg->m_nSelected, static_cast<int>(picked));
    EXPECT_EQ(dlg->m_arrSelected.size(), picked);
    EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_PATH), source);
    EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), target);
    EXPECT_EQ(IsReadOnly(hwnd, IDC_SOURCE_PATH), locked);
    EXPECT_EQ(IsReadOnly(hwnd, IDC_TARGET_PATH), locked);
  }
  // Two rounds, each with one pick and one cancel, make four calls.
  EXPECT_EQ(files.calls, 4);
}

TEST_F(ConverterDialog, ModeSwitchesEmptyTheTextsThePickAndItsCount) {
  files.answers.push_back(std::vector<std::string>{"C:\\a.ebk", "C:\\b.ebk"});
  Click(hwnd, IDC_BROWSE_SOURCE);

  // The pick above has left both texts, the list and the count filled, so that the switch has
  // something to empty.
  ByDirectory();
  EXPECT_TRUE(dlg->m_bByDirectory);
  EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_LABEL), "选择要转换的目录：");
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_LABEL), "转换输出的目录：");
  EXPECT_TRUE(IsShown(hwnd, IDC_BROWSE_TARGET));
  for (int field : {IDC_SOURCE_PATH, IDC_TARGET_PATH}) {
    EXPECT_EQ(ItemText(hwnd, field), "");
    // In directory mode the fields are locked even when empty; their texts come from the folder
    // buttons.
    EXPECT_TRUE(IsReadOnly(hwnd, field));
  }

  // Typed text goes too, on the way back.
  SetItemText(hwnd, IDC_TARGET_PATH, "D:\\out");
  ByDirectory();
  EXPECT_FALSE(dlg->m_bByDirectory);
  EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_LABEL), "选择要转换的文件：");
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_LABEL), "转换输出的文件：");
  EXPECT_FALSE(IsShown(hwnd, IDC_BROWSE_TARGET));
  for (int field : {IDC_SOURCE_PATH, IDC_TARGET_PATH}) {
    EXPECT_EQ(ItemText(hwnd, field), "");
    EXPECT_FALSE(IsReadOnly(hwnd, field));
  }
  // The member is checked besides the control, since text left in it could come back at the next
  // update of the fields.
  EXPECT_EQ(dlg->m_strTarget, "");
  EXPECT_EQ(dlg->m_nSelected, 0);
  EXPECT_TRUE(dlg->m_arrSelected.empty());
}

TEST_F(ConverterDialog, FolderPicksFillTheirTextsAndACancelEmptiesThem) {
  ByDirectory();
  // The answers serve both folder buttons in the order of the clicks: source, target, source, then
  // a cancelled target.
  folders.answers = {Ansi("D:\\书"), "E:\\out", "D:\\", ""};
  Click(hwnd, IDC_BROWSE_SOURCE);
  EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_PATH), "D:\\书");
  // A source pick fills the target as well, so by default the texts go into the folder of the
  // books.
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), "D:\\书");
  Click(hwnd, IDC_BROWSE_TARGET);
  EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_PATH), "D:\\书");
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), "E:\\out");
  Click(hwnd, IDC_BROWSE_SOURCE);
  // A new source pick replaces the target even though E:\out had been chosen separately.
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), "D:\\");

  // Cancelled from the target button: the target only.
  Click(hwnd, IDC_BROWSE_TARGET);
  EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_PATH), "D:\\");
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), "");
  // Cancelled from the source button: both.
  folders.answers = {"F:\\in", ""};
  Click(hwnd, IDC_BROWSE_SOURCE);
  Click(hwnd, IDC_BROWSE_SOURCE);
  EXPECT_EQ(ItemText(hwnd, IDC_SOURCE_PATH), "");
  EXPECT_EQ(ItemText(hwnd, IDC_TARGET_PATH), "");
  // In directory mode the source button asks the folder picker; the file picker is not touched.
  EXPECT_EQ(files.calls, 0);
}

TEST_F(ConverterDialog, EmptyFieldStopsConvertWithOneMessageAndKeepsTheCaption) {
  struct Case {
    const char* source;
    const char* target;
    bool directoryMode;
  };
  // The cases leave empty both fields, the target, the source, and both again in directory mode.
  for (const Case& c : {Case{"", "", false}, Case{"C:\\a.ebk2", "", false}, Case{"", "C:\\a.txt", false},
                        Case{"", "", true}}) {
    SCOPED_TRACE(std::string(c.source) + "|" + c.target);
    // The cases share one dialog and the click is a toggle, so it is made only when the mode has
    // to change.
    if (c.directoryMode != static_cast<bool>(dlg->m_bByDirectory)) ByDirectory();
    SetItemText(hwnd, IDC_SOURCE_PATH, c.source);
    SetItemText(hwnd, IDC_TARGET_PATH, c.target);
    // The sink gathers messages over the whole test; without this the second case would find two.
    sink.messages.clear();
    Convert();
    // Comparing the whole list also proves that no second message follows for the other empty
    // field.
    EXPECT_EQ(sink.messages, std::vector<std::string>{kEmptyField});
    EXPECT_EQ(Caption(), kTitle);
  }
}

TEST_F(ConverterDialog, BlanksCountAsFilledSoTheJobRuns) {
  // One blank is enough to pass the check for empty fields. Whether the job then succeeds is left
  // open: the caption only has to change.
  SetItemText(hwnd, IDC_SOURCE_PATH, " ");
  SetItemText(hwnd, IDC_TARGET_PATH, " ");
  Convert();
  EXPECT_TRUE(std::find(sink.messages.begin(), sink.messages.end(), kEmptyField) == sink.messages.end());
  EXPECT_NE(Caption(), kTitle);
}

TEST_F(ConverterDialog, TypedPathsWithoutAPickConvertAsOneFile) {
  const std::string source = Book("书.ebk2", "第一回 甲");
  const std::string target = dir / Ansi("输出.txt");
  // The path is in the process's code page while SetItemText takes UTF-8, hence the conversion.
  SetItemText(hwnd, IDC_SOURCE_PATH, uitest::Utf8Of(source));
  SetItemText(hwnd, IDC_TARGET_PATH, uitest::Utf8Of(target));
  Convert();
  EXPECT_EQ(Caption(), kSucceeded);
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(nativefiles::Read(target), TextFile("第一回 甲"));
}

TEST_F(ConverterDialog, ListedFilesConvertBesideThemselvesAndASecondConvertFindsTheListEmpty) {
  const std::vector<std::string> books = {Book("a.ebk2", "甲"), Book("b.ebk", "乙"), Book("c.ebk2", "丙")};
  // The list gives no targets: each text is expected beside its book, with the extension replaced.
  files.answers.push_back(books);
  Click(hwnd, IDC_BROWSE_SOURCE);

  Convert();
  EXPECT_EQ(Caption(), kSucceeded);
  EXPECT_EQ(nativefiles::Read(dir / "a.txt"), TextFile("甲"));
  EXPECT_EQ(nativefiles::Read(dir / "b.txt"), TextFile("乙"));
  EXPECT_EQ(nativefiles::Read(dir / "c.txt"), TextFile("丙"));
  EXPECT_TRUE(dlg->m_arrSelected.empty());
  // The run empties the list but keeps the count at 3, so the next Convert starts with a count
  // that has no files behind it.
  EXPECT_EQ(dlg->m_nSelected, 3);

  // With its first output gone, a.txt would reappear if the second run converted the old list
  // again.
  DeleteFileA((dir / "a.txt").c_str());
  Convert();
  EXPECT_EQ(Caption(), kSucceeded);
  EXPECT_FALSE(nativefiles::Exists(dir / "a.txt"));
}

// Pick three, tick and untick the mode box, type a pair: the typed pair is converted, not the old pick.
TEST_F(ConverterDialog, TypedPathsAfterAModeSwitchAreWhatConvertConverts) {
  files.answers.push_back(std::vector<std::string>{Book("a.ebk2", "甲"), Book("b.ebk", "乙"), Book("c.ebk2", "丙")});
  Click(hwnd, IDC_BROWSE_SOURCE);
  // Two toggles end in file mode again, with the pick and its count emptied on the way.
  ByDirectory();
  ByDirectory();
  // The unusual extension shows that the typed target is used as it is, not derived from the
  // source.
  const std::string typedTarget = dir / "typed.out";
  SetItemText(hwnd, IDC_SOURCE_PATH, uitest::Utf8Of(Book("typed.ebk2", "丁")));
  SetItemText(hwnd, IDC_TARGET_PATH, uitest::Utf8Of(typedTarget));

  Convert();
  EXPECT_EQ(Caption(), kSucceeded);
  EXPECT_EQ(nativefiles::Read(typedTarget), TextFile("丁"));
  // Any of these files would mean that the earlier pick had still been converted.
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_FALSE(nativefiles::Exists(dir / name)) << name;
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ConverterDialog, AfterAOneFilePickEveryConvertUsesTheTextsAsTheyStand) {
  const std::string picked = Book("picked.ebk2", "甲");
  const std::string typed = Book("typed.ebk2", "乙");
  files.answers.push_back(std::vector<std::string>{picked});
  Click(hwnd, IDC_BROWSE_SOURCE);

  // The picker's trailing blank reaches the file layer, which ignores it.
  Convert();
  EXPECT_EQ(Caption(), kSucceeded);
  EXPECT_EQ(nativefiles::Read(dir / "picked.txt"), TextFile("甲"));

  // The round trip through directory mode clears the one-file pick before a different pair is
  // typed.
  ByDirectory();
  ByDirectory();
  const std::string target = dir / "elsewhere.out";
  SetItemText(hwnd, IDC_SOURCE_PATH, uitest::Utf8Of(typed));
  SetItemText(hwnd, IDC_TARGET_PATH, uitest::Utf8Of(target));
  Convert();
  EXPECT_EQ(nativefiles::Read(target), TextFile("乙"));
  // Deleting the output proves that the next run writes it anew. Unlike a list, which is used up
  // by its run, the typed pair can be converted again and again.
  DeleteFileA(target.c_str());
  Convert();
  EXPECT_EQ(nativefiles::Read(target), TextFile("乙"));
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ConverterDialog, FailureThenSuccessLeavesOnlyTheLastStatus) {
  const std::string broken = dir / "broken.ebk2";
  nativefiles::Write(broken, "not a book");
  const std::string good = Book("good.ebk2", "甲");
  // The broken book stands between two good ones, so the failed caption also shows that a later
  // success does not cover an earlier failure of the same run.
  files.answers.push_back(std::vector<std::string>{good, broken, good});
  Click(hwnd, IDC_BROWSE_SOURCE);

  Convert();
  EXPECT_EQ(Caption(), kFailed);
  // An ASSERT, because the next line reads the first message and must not run on an empty list.
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_NE(sink.messages[0].find("broken.ebk2"), std::string::npos);

  Convert();  // the list is empty now: nothing to convert is a success
  EXPECT_EQ(Caption(), kSucceeded);
  // The one message is that of the first run; the second added none.
  EXPECT_EQ(sink.messages.size(), 1u);
}

TEST_F(ConverterDialog, DirectoryModeConvertsTheFolderIntoTheTarget) {
  const std::string source = dir / Ansi("源");
  nativefiles::MakeFolder(source);
  nativefiles::MakeFolder(source + "\\" + Ansi("子"));
  // The book lies one folder below the source, so it is found only if the run goes into
  // subfolders.
  Book("源\\子\\深.ebk2", "深");
  const std::string out = dir / "out";
  nativefiles::MakeFolder(out);
  ByDirectory();
  folders.answers = {source, out};
  Click(hwnd, IDC_BROWSE_SOURCE);
  Click(hwnd, IDC_BROWSE_TARGET);
  Convert();
  EXPECT_EQ(Caption(), kSucceeded);
  // The text is expected directly in out: the subfolder 子 of the source is not repeated there.
  EXPECT_EQ(nativefiles::Read(out + "\\" + Ansi("深.txt")), TextFile("深"));
  EXPECT_TRUE(sink.messages.empty());
}

// Two books of one name in two folders: each keeps its text, the later one under a numbered name.
TEST_F(ConverterDialog, SameNamedBooksOfOneRunEachKeepTheirText) {
  const std::string source = dir / Ansi("书库");
  const std::string out = dir / "out";
  // Parents come before their children, as each folder is made by a separate call.
  for (const std::string& folder : {source, source + "\\a", source + "\\d", out}) nativefiles::MakeFolder(folder);
  Book("书库\\a\\x.ebk2", "甲");
  Book("书库\\d\\x.ebk2", "乙");
  ByDirectory();
  folders.answers = {source, out};
  Click(hwnd, IDC_BROWSE_SOURCE);
  Click(hwnd, IDC_BROWSE_TARGET);
  Convert();
  EXPECT_EQ(Caption(), kSucceeded);
  EXPECT_TRUE(sink.messages.empty());
  // Which of the two books gets the plain name depends on the order the folders are visited in, so
  // both lists are sorted and only the set of texts is compared.
  std::vector<std::string> texts = {nativefiles::Read(out + "\\x.txt"), nativefiles::Read(out + "\\x (2).txt")};
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> expected = {TextFile("甲"), TextFile("乙")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);

  // The list branch: a.ebk and a.ebk2 beside each other, in the picker's order.
  ByDirectory();
  // The mode click before this returned the dialog to file mode, where the pick comes from the
  // file picker again.
  files.answers.push_back(std::vector<std::string>{Book("a.ebk", "丙"), Book("a.ebk2", "丁")});
  Click(hwnd, IDC_BROWSE_SOURCE);
  Convert();
  EXPECT_EQ(Caption(), kSucceeded);
  // Here the order is that of the pick, so the first book must have the plain name and the second
  // the number, beside the books and not in out.
  EXPECT_EQ(nativefiles::Read(dir / "a.txt"), TextFile("丙"));
  EXPECT_EQ(nativefiles::Read(dir / "a (2).txt"), TextFile("丁"));
}

}  // namespace
