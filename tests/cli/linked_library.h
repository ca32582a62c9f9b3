// A library of sixty books in six folders that costs the disk one book: every book a hard link.
#ifndef PAGEWISP_TESTS_CLI_LINKED_LIBRARY_H
#define PAGEWISP_TESTS_CLI_LINKED_LIBRARY_H

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "base/file_system.h"
#include "base/path_rules.h"

// Makes lib/f0 ... lib/f5, each holding b0.ebk ... b9.ebk, links to book; returns the six folders,
// or nothing when a folder or a link could not be made.
inline std::vector<std::string> LinkedLibrary(const std::string& lib, const std::string& book) {
  std::vector<std::string> folders;
  for (const char* name : {"f0", "f1", "f2", "f3", "f4", "f5"}) {
    const std::string folder = JoinPath(lib, name);
    std::string failedAt;
    if (CreateFolders(folder, failedAt) != 0) return {};
    for (const char* b : {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9"}) {
      const std::string link = JoinPath(folder, std::string(b) + ".ebk");
#ifdef _WIN32
      if (!CreateHardLinkA(link.c_str(), book.c_str(), nullptr)) return {};
#else
      if (::link(book.c_str(), link.c_str()) != 0) return {};
#endif
    }
    folders.push_back(folder);
  }
  return folders;
}

#endif
