// The system pickers as the program configures them, answered through their own windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/file_system.h"
#include "base/text_encoding.h"
#include "base/wide_text_win.h"
#include "tests/jobs/native_files.h"
#include "tests/support/deep_files.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/ui_harness_win.h"
#include "ui/framework/app_win.h"
#include "ui/pickers.h"

namespace {

TEST(PickedNames, MakeFullPathsInThePickersOrder) {
  struct Case {
    std::string buffer;  // as the picker fills it, the closing zero included
    std::vector<std::string> paths;
  };
  const std::vector<Case> cases = {
      {std::string("C:\\books\\a.ebk2\0", 17), {"C:\\books\\a.ebk2"}},
      {std::string("C:\\books\0z.ebk\0a.ebk2\0\0", 23), {"C:\\books\\z.ebk", "C:\\books\\a.ebk2"}},
      {std::string("D:\\\0a.ebk\0b.ebk\0\0", 17), {"D:\\a.ebk", "D:\\b.ebk"}},
      {std::string("\0", 1), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buffer.c_str());
    std::string buffer = c.buffer;
    buffer.resize(FILE_NAME_BUFFER_SIZE, '\0');
    EXPECT_EQ(SplitPickedNames(buffer.data(), buffer.size()), c.paths);
  }
}

// Runs the real file picker in folder dir; answer types into its name field and confirms, or cancels.
struct PickerRun {
  bool confirmed = false;
  std::vector<std::string> paths;
  std::vector<uitest::SeenBox> seen;
};

PickerRun RunFilePicker(const std::string& dir, const wchar_t* typed) {
  CWinApp app;
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(dir.c_str());
  PickerRun run;
  {
    uitest::ModalWatcher watcher(nullptr, [typed](HWND box) {
      if (typed) {
        // The name field is a combo box in newer pickers and an edit in older ones.
        if (!SetDlgItemTextW(box, 0x47C /* cmb13 */, typed)) SetDlgItemTextW(box, 0x480 /* edt1 */, typed);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      } else {
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
      }
    });
    run.confirmed = MakeSystemFilePicker()->PickFiles(nullptr, run.paths);
    run.seen = watcher.seen;
  }
  SetCurrentDirectoryA(previous);
  return run;
}

TEST(SystemFilePicker, ReturnsEveryTypedNameAsAFullPathInOrder) {
  testsupport::TempDir dir;
  nativefiles::Write(dir / "b.ebk2", nativefiles::BookOf("乙"));
  nativefiles::Write(dir / "a.ebk", nativefiles::BookOf("甲"));
  const PickerRun run = RunFilePicker(dir.path(), L"\"b.ebk2\" \"a.ebk\"");
  ASSERT_EQ(run.seen.size(), 1u);
  EXPECT_EQ(run.seen[0].caption, "请加载电子书文件，一次最多处理200个");
  ASSERT_TRUE(run.confirmed);
  EXPECT_EQ(run.paths, (std::vector<std::string>{dir / "b.ebk2", dir / "a.ebk"}));
}

TEST(SystemFilePicker, AcceptsANameThatDoesNotExist) {
  testsupport::TempDir dir;
  const PickerRun run = RunFilePicker(dir.path(), L"missing");
  ASSERT_TRUE(run.confirmed);
  ASSERT_EQ(run.paths.size(), 1u);
  // Windows appends the default extension's first three characters (EBK) here; Wine's picker may not.
  EXPECT_EQ(run.paths[0].rfind(dir / "missing", 0), 0u) << run.paths[0];
}

TEST(SystemFilePicker, CancelLeavesThePathsAlone) {
  testsupport::TempDir dir;
  std::vector<std::string> kept = {"C:\\kept.ebk2"};
  CWinApp app;
  uitest::ModalWatcher watcher(nullptr, [](HWND box) { PostMessageW(box, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_FALSE(MakeSystemFilePicker()->PickFiles(nullptr, kept));
  EXPECT_EQ(kept, std::vector<std::string>{"C:\\kept.ebk2"});
  EXPECT_EQ(watcher.seen.size(), 1u);
}

TEST(SystemFolderPicker, CancelGivesAnEmptyPath) {
  CWinApp app;
  uitest::ModalWatcher watcher(nullptr, [](HWND box) { PostMessageW(box, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(MakeSystemFolderPicker()->PickFolder(nullptr), "");
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_NE(watcher.seen[0].text.find("请选择目录："), std::string::npos) << watcher.seen[0].text;
}

// The tree item below parent that shows name, or null.
HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, const std::wstring& name) {
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
       item; item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = MAX_PATH;
    if (SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query)) && name == text) return item;
  }
  return nullptr;
}

// What the picker's tree shows on the way from the desktop to folder (shorter than MAX_PATH): each
// item's name as the shell shows it in its parent.
std::vector<std::wstring> ShownNamesOnTheWay(const std::wstring& folder) {
  std::vector<std::wstring> names;
  PIDLIST_ABSOLUTE items = nullptr;
  if (FAILED(SHParseDisplayName(folder.c_str(), nullptr, &items, 0, nullptr))) return names;
  // From the folder up, one item fewer each time.
  for (; !ILIsEmpty(items); ILRemoveLastID(items)) {
    IShellFolder* parent = nullptr;
    PCUITEMID_CHILD last = nullptr;
    STRRET name{};
    wchar_t text[MAX_PATH] = {};
    if (SUCCEEDED(SHBindToParent(items, IID_IShellFolder, reinterpret_cast<void**>(&parent), &last))) {
      if (SUCCEEDED(parent->GetDisplayNameOf(last, SHGDN_NORMAL, &name))) StrRetToBufW(&name, last, text, MAX_PATH);
      parent->Release();
    }
    names.insert(names.begin(), text);
  }
  CoTaskMemFree(items);
  return names;
}

// Runs the real folder picker and opens one folder after another in its tree, from the desktop down
// the names given, as a user does, then confirms. (Wine's BFFM_SETSELECTION, given a path, now and
// then selects nothing in the first picker of a process, and it takes no path past MAX_PATH.) Returns the picked path; reached tells whether the
// tree held every name.
std::string PickThroughFolderPicker(const std::vector<std::wstring>& names, bool& reached) {
  CWinApp app;
  reached = false;
  uitest::ModalWatcher watcher(nullptr, [&](HWND box) {
    HWND tree = FindWindowExW(box, nullptr, L"SysTreeView32", nullptr);
    auto at = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (const std::wstring& name : names) {
      SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(at));
      at = ChildNamed(tree, at, name);
      if (!at) break;
      SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(at));
    }
    reached = at != nullptr;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  std::string picked = MakeSystemFolderPicker()->PickFolder(nullptr);
  EXPECT_EQ(watcher.seen.size(), 1u);
  EXPECT_FALSE(watcher.forced);
  return picked;
}

// SHGetPathFromIDListA gives nothing for a folder past MAX_PATH, and Wine's wide call cuts its path
// to MAX_PATH - 1 characters: the picker must give the whole path, whatever its length. Wine's tree
// lists nothing in a folder whose path reaches MAX_PATH, so the deepest folders here lie one level
// past it.
TEST(SystemFolderPicker, GivesTheWholePathOfAFolderAtAnyDepth) {
  // On C:, which the tree shows under the computer (Z:, Wine's drive for the Unix root, it shows as
  // "/" on the desktop).
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { deepfiles::RemoveTree(path); }
  } const made{WideToAnsi(temp) + "pagewisp-deep-pick-" + std::to_string(GetCurrentProcessId())};
  const std::string& top = made.path;
  const std::string below = deepfiles::DeepFolder(top, 200);
  std::vector<std::string> folders = {top + "\\" + Utf8ToAnsi("水浒传")};
  // Paths of MAX_PATH - 2 characters, which Wine gives whole, and of MAX_PATH - 1 on, which it cuts.
  for (const std::size_t length : {258, 259, 260, 261, 300})
    folders.push_back(below + "\\" + std::string(length - deepfiles::CharacterCount(below) - 1, 'x'));
  for (const std::string& folder : folders) {
    SCOPED_TRACE(AnsiToWide(folder).size());
    std::string failedAt;
    ASSERT_EQ(CreateFolders(folder, failedAt), 0) << failedAt;
    std::vector<std::wstring> names = ShownNamesOnTheWay(AnsiToWide(top));
    ASSERT_FALSE(names.empty());
    // Split as UTF-16, where no byte of a Chinese name can pass for a backslash.
    for (std::wstring rest = AnsiToWide(folder).substr(AnsiToWide(top).size() + 1); !rest.empty();) {
      const std::size_t end = rest.find(L'\\');
      names.push_back(rest.substr(0, end));
      rest = end == std::wstring::npos ? L"" : rest.substr(end + 1);
    }
    bool reached = false;
    const std::string picked = PickThroughFolderPicker(names, reached);
    EXPECT_TRUE(reached);
    EXPECT_EQ(picked, folder) << AnsiToWide(picked).size() << " of " << AnsiToWide(folder).size() << " characters";
  }
}

}  // namespace
