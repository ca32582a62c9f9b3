/*
 * Creates, reads and removes test files through paths held as byte strings, and composes the deep
 * paths they lie under. Small platform helpers hide the choice of file call; on Windows they pass
 * the path through FileCallPath first. RemoveTree lists a folder before it recurses, while
 * DeepFolder touches no disk.
 */
#include "tests/support/deep_files.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/folder_enumeration.h"
#include "base/path_rules.h"
#include "base/text_encoding.h"

#ifdef _WIN32
#include <windows.h>

#include "base/long_path_win.h"
#include "base/wide_text_win.h"
#else
#include <unistd.h>
#endif

namespace deepfiles {
namespace {

struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

File Open(const std::string& path, bool writing) {
#ifdef _WIN32
  return File(_wfopen(FileCallPath(path).c_str(), writing ? L"wb" : L"rb"));
#else
  return File(std::fopen(path.c_str(), writing ? "wb" : "rb"));
#endif
}

void RemoveFile(const std::string& path) {
#ifdef _WIN32
  DeleteFileW(FileCallPath(path).c_str());
#else
  ::unlink(path.c_str());
#endif
}

void RemoveFolder(const std::string& path) {
#ifdef _WIN32
  RemoveDirectoryW(FileCallPath(path).c_str());
#else
  ::rmdir(path.c_str());
#endif
}

}  // namespace

void Write(const std::string& path, std::string_view bytes) {
  File file = Open(path, true);
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    throw std::runtime_error("cannot write " + path);
}

std::string Read(const std::string& path) {
  File file = Open(path, false);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::string bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, got);
  return bytes;
}

void RemoveTree(const std::string& path) {
  // Subfolders are only noted here and removed after the block, so that no listing stays in scope
  // at a parent while its children are removed.
  std::vector<std::string> folders;
  {
    FolderEnumeration listing(path);
    // A path that does not open as a folder is treated as a file.
    if (!listing.IsOpen()) return RemoveFile(path);
    FolderEntry entry;
    while (listing.Next(entry)) {
      if (entry.name == "." || entry.name == "..") continue;
      if (entry.kind == EntryKind::Folder) {
        folders.push_back(JoinPath(path, entry.name));
      } else {
        RemoveFile(JoinPath(path, entry.name));
      }
    }
  }
  for (const std::string& folder : folders) RemoveTree(folder);
  RemoveFolder(path);
}

std::size_t CharacterCount(std::string_view path) {
#ifdef _WIN32
  return AnsiToWide(path).size();
#else
  std::size_t count = 0;
  // UTF-8 continuation bytes have 10 as their top two bits and are skipped: 深, three bytes, counts
  // once.
  for (const char c : path) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
#endif
}

std::string DeepFolder(const std::string& top, std::size_t characters) {
  std::string path = top;
  // The length is checked before each added folder, so the path may overshoot by part of a name,
  // and a top that is long enough comes back unchanged.
  for (int level = 1; CharacterCount(path) < characters; ++level) {
    std::string name = level % 2 != 0 ? "深层目录" : "level-";
    name += std::to_string(level);
    name += "-子文件夹abcdefghijklmnopqrstuvwxyz";
    path = JoinPath(path, Utf8ToAnsi(name));
  }
  return path;
}

}  // namespace deepfiles
