#include "cli/selection.h"

#include <cctype>

#include "base/file_identity.h"
#include "base/file_system.h"
#include "base/path_rules.h"
#include "jobs/folder_walk.h"
#include "jobs/temporary_target.h"

namespace {

// Only text is lowered, so ending must already be lower case: ".EBK" matches ".ebk", never the
// reverse.
bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  text.remove_prefix(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    // The cast matters: tolower is undefined for negative values, which a plain char can hold.
    if (std::tolower(static_cast<unsigned char>(text[i])) != ending[i]) return false;
  }
  return true;
}

// Counts the files with a book's name below a folder the run does not walk.
class BookCounter : public WalkObserver {
public:
  void OnFile(const std::string& path) override {
    const std::string name = FileNameOf(path);
    if (HasBookExtension(name) && !HasTemporaryNameForm(name)) ++books;
  }
  std::size_t books = 0;
};

std::size_t BooksBelow(const std::string& folder, bool followLinks) {
  BookCounter counter;
  WalkOptions options;
  options.followLinks = followLinks;
  WalkFolder(folder, options, counter);
  return counter.books;
}

class Collector : public WalkObserver {
public:
  Collector(bool allFiles, bool followLinks, Selection& selection)
      : allFiles_(allFiles), followLinks_(followLinks), selection_(selection) {}

  void OnFile(const std::string& path) override {
    const std::string name = FileNameOf(path);
    if (HasTemporaryNameForm(name)) {
      selection_.passed.push_back({PassedEntry::Kind::Leftover, path, 0});
    } else if (allFiles_ || HasBookExtension(name)) {
      selection_.books.push_back(path);
    }
  }
  // The books it holds are said without -v: a user who put them there expects them converted.
  void OnPassedOverFolder(const std::string& folder) override {
    selection_.passed.push_back({PassedEntry::Kind::OutputFolder, folder, 0, BooksBelow(folder, followLinks_)});
  }
  void OnUnreachableName(const std::string& path, bool folder) override {
    if (folder) {
      selection_.passed.push_back({PassedEntry::Kind::UnreachableFolder, path, 0});
    } else {
      OnFile(path);
    }
  }
  void OnUnlistableFolder(const std::string& folder, int systemError) override {
    selection_.passed.push_back({PassedEntry::Kind::UnlistableFolder, folder, systemError});
  }
  void OnOtherEntry(const std::string& path) override {
    selection_.passed.push_back({PassedEntry::Kind::OtherEntry, path, 0});
  }

private:
  bool allFiles_;
  bool followLinks_;
  // Refers to the caller's object, which must outlive the collector.
  Selection& selection_;
};

}  // namespace

bool HasBookExtension(std::string_view name) {
  return EndsWithIgnoringCase(name, ".ebk") || EndsWithIgnoringCase(name, ".ebk2");
}

Selection SelectBooks(const std::string& folder, bool allFiles, bool followLinks, const std::string& outputFolder) {
  Selection selection;
  Collector collector(allFiles, followLinks, selection);
  WalkOptions options;
  options.sortByName = true;
  options.followLinks = followLinks;
  if (!outputFolder.empty() && IsFolder(outputFolder)) options.passOver = IdentifyFile(outputFolder);
  WalkFolder(folder, options, collector);
  return selection;
}
