// Which files below a folder a run takes, and what it meets there that it does not take.
#ifndef PAGEWISP_CLI_SELECTION_H
#define PAGEWISP_CLI_SELECTION_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// True when name ends in ".ebk" or ".ebk2", in any case.
bool HasBookExtension(std::string_view name);

struct PassedEntry {
  enum class Kind {
    UnlistableFolder,  // a failure: its books cannot be known
    OtherEntry,        // neither a regular file nor a folder (FIFO, socket, device, unfollowed link)
    OutputFolder,      // the -o folder, below the walked one: the run's own texts, never books
    Leftover,          // a file named as the run's temporary files are: left by a run that was killed
    UnreachableFolder, // a failure: a folder the platform's file layer cannot open by its name
  };
  Kind kind;
  std::string path;
  int systemError = 0;  // with UnlistableFolder
  std::size_t books = 0;  // with OutputFolder: the files with a book's name below it, left out
};

struct Selection {
  std::vector<std::string> books;       // in walk order: by name within each folder, depth-first
  std::vector<PassedEntry> passed;      // in walk order
};

// Walks folder with names sorted; takes every regular file when allFiles, else the books by name, but
// never a file named as the run's temporary files are. outputFolder (empty: none), where it is a folder
// below folder, is not walked.
Selection SelectBooks(const std::string& folder, bool allFiles, bool followLinks,
                      const std::string& outputFolder = {});

#endif
