#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "jobs/text_encoding.h"
#include "ui/pickers.h"

namespace {

// Explorer-style pickers show the classic dialog when they have a hook; this one only accepts defaults.
UINT_PTR CALLBACK PickerHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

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
    if (!GetOpenFileNameA(&dialog)) return false;
    std::vector<std::string> chosen = SplitPickedNames(names.data(), names.size());
    if (chosen.empty()) return false;
    paths = std::move(chosen);
    return true;
  }
};

}  // namespace

std::unique_ptr<FilePicker> MakeSystemFilePicker() { return std::make_unique<SystemFilePicker>(); }
