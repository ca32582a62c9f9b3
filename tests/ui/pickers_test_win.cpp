// The system pickers as the program configures them, answered through their own windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/jobs/native_files.h"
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

}  // namespace
