// Which files below a folder a run takes, and what it meets there that it does not take: the one
// listing of a folder's books, for the command line's -r and the desktop's directory mode.
#ifndef PAGEWISP_JOBS_BOOK_SELECTION_H
#define PAGEWISP_JOBS_BOOK_SELECTION_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/book_run.h"

// True when name ends in ".ebk" or ".ebk2", in any case.
bool HasBookExtension(std::string_view name);

struct PassedOverEntry {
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
  std::vector<PassedOverEntry> passedOver;  // in walk order
};

struct SelectionRules {
  // Every file, whatever its name; else the books by name (HasBookExtension).
  bool allFiles = false;
  // Enter links to folders; either way every folder is listed once at most, so a link loop ends.
  bool followLinks = false;
  // Names sorted bytewise within each folder; else the platform's order.
  bool sortByName = true;
  // Every file whatever its name, and entries that are neither a file nor a folder (FIFOs, sockets,
  // devices: the converter refuses them); else they are passed. Files named as the runs' temporary
  // files are, which another run may be writing, are passed over either way.
  bool takeEverything = false;
  // A folder below the walked one that is not walked (the run's own texts); empty: none.
  std::string outputFolder;
  // The first folder that cannot be listed (or, on Windows, opened by its name) ends the listing
  // there, the walked folder itself included; else the listing goes on past it.
  bool endAtUnlistableFolder = false;
  // Threads that list folders ahead of the walk (WalkOptions::readAhead); the books and what is passed
  // over come in the same order with any number.
  unsigned listers = 0;
};

// The books of the tree below folder, depth-first, by rules. observer, when given, hears Listed with
// the count of books taken so far, and a StopRequested ends the listing at its next entry.
Selection SelectBooks(const std::string& folder, const SelectionRules& rules, RunObserver* observer = nullptr);

struct FolderListing {
  std::vector<std::string> files;  // in listing order, up to where the listing ended
  // The folder that could not be listed, by its full path, where the listing ended; empty when the
  // whole tree was listed (or a stop ended it).
  std::string unlistableFolder;
};

// The desktop's listing: every file below folder, at any depth, in the platform's order, links to
// folders followed, but the temporary files of runs. A folder that cannot be listed ends it, since
// its books cannot be known: the directory job fails there (EndDirectoryRun), after the files listed
// before it.
FolderListing ListFilesBelow(const std::string& folder, RunObserver& observer);

#endif
