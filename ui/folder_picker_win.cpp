#include <windows.h>
#include <shlobj.h>

#include "base/text_encoding.h"
#include "ui/pickers.h"
#include "ui/readable/readable_win.h"

namespace {

// Selects nothing in advance; gives the picker's texts a font that shows them where its own cannot.
int CALLBACK PickerCallback(HWND picker, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) reinterpret_cast<ReadableFonts*>(data)->Fix(picker);
  return 0;
}

class SystemFolderPicker : public FolderPicker {
public:
  std::string PickFolder(HWND owner) override {
    std::string result;
    const std::string title = Utf8ToAnsi("请选择目录：");
    // No root, so the picker starts at the desktop.
    ReadableFonts fonts;
    BROWSEINFOA browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = PickerCallback;
    browse.lParam = reinterpret_cast<LPARAM>(&fonts);
    if (LPITEMIDLIST items = SHBrowseForFolderA(&browse)) {
      char path[MAX_PATH] = {};
      if (SHGetPathFromIDListA(items, path)) result = path;
      CoTaskMemFree(items);
    }
    return result;
  }
};

}  // namespace

std::unique_ptr<FolderPicker> MakeSystemFolderPicker() { return std::make_unique<SystemFolderPicker>(); }
