#include "base/file_system.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "base/path_rules.h"

bool PathExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsLink(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself; stat would report its target.
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string AsOpenedByFileLayer(std::string_view typed) {
  const auto last = typed.find_last_not_of(' ');
  // Text of blanks only becomes empty; "a.txt " has its last non-blank at 4 and keeps 5 bytes.
  return std::string(last == std::string_view::npos ? std::string_view() : typed.substr(0, last + 1));
}

bool FileLayerDropsNameEnd(std::string_view) { return false; }

int CreateFolders(const std::string& folder, std::string& failedAt, std::vector<std::string>* made) {
  failedAt = folder;
  if (folder.empty()) return ENOENT;
  if (::mkdir(folder.c_str(), 0777) == 0) {
    if (made != nullptr) made->push_back(folder);
    return 0;
  }
  const int error = errno;
  if (error == ENOENT) {
    const std::string parent = ParentFolder(folder);
    if (parent.empty() || parent == folder) return error;
    if (const int above = CreateFolders(parent, failedAt, made); above != 0) return above;
    failedAt = folder;
    if (::mkdir(folder.c_str(), 0777) == 0) {
      if (made != nullptr) made->push_back(folder);
      return 0;
    }
    if (IsFolder(folder)) return 0;
    return errno;
  }
  // An existing folder is what was asked for; an existing file in its place is not.
  if (IsFolder(folder)) return 0;
  return error == EEXIST ? ENOTDIR : error;
}

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

namespace {

// strerror_r comes in a GNU form (returns the text) and an XSI form (fills the buffer).
[[maybe_unused]] std::string ErrorTextOf(const char* text, const char*) { return text; }
// The return type of strerror_r picks the overload, leaving the other unused.
[[maybe_unused]] std::string ErrorTextOf(int, const char* buffer) { return buffer; }

}  // namespace

std::string SystemErrorText(int code) {
  char buffer[256] = {};
  std::string text = ErrorTextOf(::strerror_r(code, buffer, sizeof buffer), buffer);
  return text.empty() ? "error " + std::to_string(code) : text;
}
