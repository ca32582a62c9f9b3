#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "base/text_encoding.h"
#include "ui/pickers.h"
#include "ui/readable/readable_win.h"

namespace {

// Explorer-style pickers show the classic dialog when they have no hook. This one leaves every
// default alone; once the picker is filled in, and whenever it shows another folder (whose list it
// makes anew), it gives its texts a font that shows them where the picker's own cannot.
UINT_PTR CALLBACK PickerHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* dialog = reinterpret_cast<const OPENFILENAMEA*>(lParam);
    SetWindowLongPtrW(hook, GWLP_USERDATA, static_cast<LONG_PTR>(dialog->lCustData));
  } else if (message == WM_NOTIFY && (reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE ||
                                        reinterpret_cast<const NMHDR*>(lParam)->code == CDN_FOLDERCHANGE)) {
    if (auto* fonts = reinterpret_cast<ReadableFonts*>(GetWindowLongPtrW(hook, GWLP_USERDATA)))
      fonts->Fix(GetParent(hook));
  }
  return 0;
}

class SystemFilePicker : public FilePicker {
public:
  bool PickFiles(HWND owner, std::vector<std::string>& paths) override {
    const std::string title = Utf8ToAnsi("请加载电子书文件，一次最多处理200个");
    // Description and patterns, each ended by a zero byte, then a closing zero byte.
    std::string filter = Utf8ToAnsi("ebk文件(*.ebk);ebk2文件(*.ebk2)");
    filter.push_back('\0');
    filter += "*.ebk2;*.ebk";
    filter.push_back('\0');
    filter.push_back('\0');
    std::vector<char> names(FILE_NAME_BUFFER_SIZE, '\0');

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = names.data();
    dialog.nMaxFile = static_cast<DWORD>(names.size());
    dialog.lpstrTitle = title.c_str();
    // The picker appends the first three characters, EBK, to a typed name without extension.
    dialog.lpstrDefExt = "EBK Files (*EBK)";
    dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT | OFN_ENABLESIZING;
    dialog.lpfnHook = PickerHook;
    ReadableFonts fonts;
    dialog.lCustData = reinterpret_cast<LPARAM>(&fonts);
    if (!GetOpenFileNameA(&dialog)) return false;
    std::vector<std::string> chosen = SplitPickedNames(names.data(), names.size());
    if (chosen.empty()) return false;
    paths = std::move(chosen);
    return true;
  }
};

}  // namespace

std::unique_ptr<FilePicker> MakeSystemFilePicker() { return std::make_unique<SystemFilePicker>(); }
