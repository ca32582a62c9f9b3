#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "base/wide_text_win.h"
#include "ui/pickers.h"
#include "ui/readable/readable_win.h"

namespace {

// The longest path the system's wide calls take, its end included.
constexpr DWORD kLongestPath = 32768;

// Selects nothing in advance; gives the picker's texts a font that shows them where its own cannot.
int CALLBACK PickerCallback(HWND picker, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) reinterpret_cast<ReadableFonts*>(data)->Fix(picker);
  return 0;
}

struct ShellMemoryDeleter {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};
using OwnedItems = std::unique_ptr<ITEMIDLIST, ShellMemoryDeleter>;

struct ReleaseDeleter {
  void operator()(IUnknown* object) const { object->Release(); }
};

// The name of the item that items ends with, as the folder holding it spells it for a path; empty
// when it has no file-system name.
std::wstring NameInFolder(PCIDLIST_ABSOLUTE items) {
  IShellFolder* bound = nullptr;
  PCUITEMID_CHILD last = nullptr;
  if (FAILED(SHBindToParent(items, IID_IShellFolder, reinterpret_cast<void**>(&bound), &last))) return {};
  const std::unique_ptr<IShellFolder, ReleaseDeleter> folder(bound);
  SFGAOF attributes = SFGAO_FILESYSTEM;
  STRRET name{};
  if (FAILED(folder->GetAttributesOf(1, &last, &attributes)) || !(attributes & SFGAO_FILESYSTEM) ||
      FAILED(folder->GetDisplayNameOf(last, SHGDN_INFOLDER | SHGDN_FORPARSING, &name)))
    return {};
  wchar_t* text = nullptr;
  if (FAILED(StrRetToStrW(&name, last, &text))) return {};
  const std::unique_ptr<wchar_t, ShellMemoryDeleter> owned(text);
  return text;
}

std::wstring FileSystemPath(PCIDLIST_ABSOLUTE items);

// The path of the folder holding the item that items ends with, and the item's name in it; empty when
// either is missing.
std::wstring ParentPathAndName(PCIDLIST_ABSOLUTE items) {
  const std::wstring name = NameInFolder(items);
  OwnedItems parent(ILClone(items));
  if (name.empty() || !parent || !ILRemoveLastID(parent.get())) return {};
  const std::wstring above = FileSystemPath(parent.get());
  if (above.empty()) return {};
  return above.back() == L'\\' ? above + name : above + L'\\' + name;
}

// The file-system path of items at any length; empty when it has none. Where the shell gives none,
// or one of exactly MAX_PATH - 1 characters (Wine's shell cuts a longer path there and says it
// succeeded), the path is built from the parent's path, got the same way, and the item's name in it.
std::wstring FileSystemPath(PCIDLIST_ABSOLUTE items) {
  std::vector<wchar_t> path(kLongestPath, L'\0');
  const std::wstring whole =
      SHGetPathFromIDListEx(items, path.data(), kLongestPath, GPFIDL_DEFAULT) ? path.data() : L"";
  if (!whole.empty() && whole.size() != MAX_PATH - 1) return whole;
  const std::wstring built = ParentPathAndName(items);
  return built.empty() ? whole : built;
}

class SystemFolderPicker : public FolderPicker {
public:
  std::string PickFolder(HWND owner) override {
    const std::string title = Utf8ToAnsi("请选择目录：");
    // No root, so the picker starts at the desktop.
    ReadableFonts fonts;
    BROWSEINFOA browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = PickerCallback;
    browse.lParam = reinterpret_cast<LPARAM>(&fonts);
    const OwnedItems items(SHBrowseForFolderA(&browse));
    if (!items) return {};
    // In the code page, as every path is; a character it lacks becomes its default character, as the
    // file picker's narrow names give it.
    return WideToAnsi(FileSystemPath(items.get()));
  }
};

}  // namespace

std::unique_ptr<FolderPicker> MakeSystemFolderPicker() { return std::make_unique<SystemFolderPicker>(); }
