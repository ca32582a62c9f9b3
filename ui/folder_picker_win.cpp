#include <windows.h>
#include <shlobj.h>

#include "jobs/text_encoding.h"
#include "ui/pickers.h"

namespace {

class SystemFolderPicker : public FolderPicker {
public:
  std::string PickFolder(HWND owner) override {
    std::string result;
    const std::string title = Utf8ToAnsi("请选择目录：");
    // No root, so the picker starts at the desktop; no callback, so nothing is selected in advance.
    BROWSEINFOA browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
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
