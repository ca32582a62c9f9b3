/*
 * Turns a folder tree into the list of books a run converts, together with a record of what was
 * left out and why. The walk calls back into a collector, which sorts each entry by its name and
 * the rules into one of the two lists of a single Selection, and which also tells the walk when to
 * stop. The desktop's listing is the same selection under fixed rules, reduced to the files and
 * the folder that ended it.
 */
#include "jobs/book_selection.h"

#include <cctype>
#include <utility>

#include "base/file_identity.h"
#include "base/file_system.h"
#include "base/path_rules.h"
#include "jobs/folder_walk.h"
#include "jobs/temporary_target.h"

namespace {

// Only text is lowered, so ending must be given in lower case. "A.EBK" against ".ebk" drops one
// character, then compares ".EBK" letter by letter.
bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  text.remove_prefix(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    // The cast matters for bytes above 127 in a name: tolower is undefined for a negative char.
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

// A second walk, run from inside the outer walk's callback. It counts by extension even when the
// rules take all files.
std::size_t BooksBelow(const std::string& folder, bool followLinks) {
  BookCounter counter;
  WalkOptions options;
  options.followLinks = followLinks;
  WalkFolder(folder, options, counter);
  return counter.books;
}

class Collector : public WalkObserver {
public:
  Collector(const SelectionRules& rules, RunObserver* observer, Selection& selection)
      : rules_(rules), observer_(observer), selection_(selection) {}

  void OnFile(const std::string& path) override {
    const std::string name = FileNameOf(path);
    // Never a book, not even for a run that takes everything: another run (a second instance of
    // either program) is writing it and renames it away, or a killed run left it.
    if (HasTemporaryNameForm(name)) {
      selection_.passedOver.push_back({PassedOverEntry::Kind::Leftover, path, 0});
    } else if (rules_.takeEverything || rules_.allFiles || HasBookExtension(name)) {
      Take(path);
    }
  }
  // Once ended_ is set the observer is no longer asked; without an observer only ended_ can stop
  // the walk.
  bool Stopped() override { return ended_ || (observer_ != nullptr && observer_->StopRequested()); }
  // The books it holds are said without -v: a user who put them there expects them converted.
  void OnPassedOverFolder(const std::string& folder) override {
    selection_.passedOver.push_back({PassedOverEntry::Kind::OutputFolder, folder, 0, BooksBelow(folder, rules_.followLinks)});
  }
  void OnUnreachableName(const std::string& path, bool folder) override {
    if (folder) {
      selection_.passedOver.push_back({PassedOverEntry::Kind::UnreachableFolder, path, 0});
      ended_ = rules_.endAtUnlistableFolder;
    } else {
      // A file is judged by its name as usual, so a book that cannot be reached stays in the list
      // instead of vanishing from it.
      OnFile(path);
    }
  }
  void OnUnlistableFolder(const std::string& folder, int systemError) override {
    selection_.passedOver.push_back({PassedOverEntry::Kind::UnlistableFolder, folder, systemError});
    ended_ = rules_.endAtUnlistableFolder;
  }
  void OnOtherEntry(const std::string& path) override {
    if (rules_.takeEverything) return Take(path);
    selection_.passedOver.push_back({PassedOverEntry::Kind::OtherEntry, path, 0});
  }

private:
  void Take(const std::string& path) {
    selection_.books.push_back(path);
    // The count includes the book just added, so the first call reports 1.
    if (observer_ != nullptr) observer_->Listed(selection_.books.size());
  }

  const SelectionRules& rules_;
  RunObserver* observer_;
  Selection& selection_;
  bool ended_ = false;  // a folder could not be listed, and the rules end the listing there
};

}  // namespace

bool HasBookExtension(std::string_view name) {
  // Both endings are needed: "a.ebk2" does not end in ".ebk".
  return EndsWithIgnoringCase(name, ".ebk") || EndsWithIgnoringCase(name, ".ebk2");
}

Selection SelectBooks(const std::string& folder, const SelectionRules& rules, RunObserver* observer) {
  Selection selection;
  Collector collector(rules, observer, selection);
  WalkOptions options;
  options.sortByName = rules.sortByName;
  options.followLinks = rules.followLinks;
  options.readAhead = rules.listers;
  // The folder is matched by identity, not by the spelling of its path. One that does not exist
  // yet holds nothing to pass over.
  if (!rules.outputFolder.empty() && IsFolder(rules.outputFolder)) options.passOver = IdentifyFile(rules.outputFolder);
  WalkFolder(folder, options, collector);
  return selection;
}

FolderListing ListFilesBelow(const std::string& folder, RunObserver& observer) {
  SelectionRules rules;
  rules.followLinks = true;
  rules.sortByName = false;
  rules.takeEverything = true;
  rules.endAtUnlistableFolder = true;
  Selection selection = SelectBooks(folder, rules, &observer);
  FolderListing listing{std::move(selection.books), {}};
  for (PassedOverEntry& entry : selection.passedOver) {
    // Leftover entries can come before the folder that ended the listing, so the first entry is
    // not enough.
    if (entry.kind == PassedOverEntry::Kind::UnlistableFolder || entry.kind == PassedOverEntry::Kind::UnreachableFolder) {
      listing.unlistableFolder = std::move(entry.path);
      break;
    }
  }
  return listing;
}
