// The two pickers the main dialog opens. The program uses the system's; tests give fakes.
#ifndef PAGEWISP_UI_PICKERS_H
#define PAGEWISP_UI_PICKERS_H

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class FilePicker {
public:
  virtual ~FilePicker() = default;
  // Lets the user choose EBK2 files. true with every chosen full path, in the picker's order;
  // false when cancelled or failed (paths is then left alone).
  virtual bool PickFiles(HWND owner, std::vector<std::string>& paths) = 0;
};

class FolderPicker {
public:
  virtual ~FolderPicker() = default;
  // The chosen folder's path, or an empty string when cancelled or when it has no file-system path.
  virtual std::string PickFolder(HWND owner) = 0;
};

// The open-file dialog over GetOpenFileNameA, with every setting the program needs.
std::unique_ptr<FilePicker> MakeSystemFilePicker();
// The shell's folder picker over SHBrowseForFolderA.
std::unique_ptr<FolderPicker> MakeSystemFolderPicker();

// Size of the picker's name buffer: room for 200 names of 260 bytes.
inline constexpr std::size_t FILE_NAME_BUFFER_SIZE = 52000;

// Full paths out of an open-file dialog's name buffer: one full path, or a folder followed by
// names, each ended by a zero byte and the whole ended by a second one.
std::vector<std::string> SplitPickedNames(const char* buffer, std::size_t size);

#endif
