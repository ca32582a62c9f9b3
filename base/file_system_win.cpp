#include "base/file_system.h"

#include <windows.h>

#include "base/long_path_win.h"
#include "base/path_rules.h"

namespace {

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(FileCallPath(path).c_str()); }

bool MakeFolder(const std::string& folder) { return CreateDirectoryW(FileCallPath(folder).c_str(), nullptr) != FALSE; }

}  // namespace

bool PathExists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLink(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string AsOpenedByFileLayer(std::string_view typed) { return std::string(typed); }

// "." and ".." are the folder itself and the one above it, which the layer reads as such.
bool FileLayerDropsNameEnd(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.back() == '.' || name.back() == ' ';
}

int CreateFolders(const std::string& folder, std::string& failedAt, std::vector<std::string>* made) {
  failedAt = folder;
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  if (MakeFolder(folder)) {
    if (made != nullptr) made->push_back(folder);
    return 0;
  }
  const int error = static_cast<int>(GetLastError());
  if (error == ERROR_PATH_NOT_FOUND) {
    const std::string parent = ParentFolder(folder);
    if (parent.empty() || parent == folder) return error;
    if (const int above = CreateFolders(parent, failedAt, made); above != 0) return above;
    failedAt = folder;
    if (MakeFolder(folder)) {
      if (made != nullptr) made->push_back(folder);
      return 0;
    }
    if (IsFolder(folder)) return 0;
    return static_cast<int>(GetLastError());
  }
  if (IsFolder(folder)) return 0;
  return error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error;
}

bool IsDiskFull(int error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

std::string SystemErrorText(int code) {
  char* text = nullptr;
  // The system allocates the buffer and stores its address in text, hence the cast and the
  // LocalFree. No arguments are passed, so inserts such as %1 must be left alone.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  // The system's texts end in ".\r\n"; a reason sits inside a line.
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' ||
                             result.back() == '.')) {
    // "Access is denied.\r\n" becomes "Access is denied".
    result.pop_back();
  }
  return result;
}
