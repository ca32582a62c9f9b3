/*
 * Walks a folder and sorts what it meets into books to convert and entries to report. WalkFolder
 * drives a Collector, whose callbacks append straight to the Selection being built, so both lists
 * keep the order of the walk.
 */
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

class Collector : public WalkObserver {
public:
  Collector(bool allFiles, Selection& selection) : allFiles_(allFiles), selection_(selection) {}

  void OnFile(const std::string& path) override {
    const std::string name = FileNameOf(path);
    // Tested first so that a leftover is not taken as a book even with allFiles. Files that match
    // neither test are dropped without an entry.
    if (HasTemporaryNameForm(name)) {
      selection_.passed.push_back({PassedEntry::Kind::Leftover, path, 0});
    } else if (allFiles_ || HasBookExtension(name)) {
      selection_.books.push_back(path);
    }
  }
  void OnPassedOverFolder(const std::string& folder) override {
    selection_.passed.push_back({PassedEntry::Kind::OutputFolder, folder, 0});
  }
  void OnUnlistableFolder(const std::string& folder, int systemError) override {
    selection_.passed.push_back({PassedEntry::Kind::UnlistableFolder, folder, systemError});
  }
  void OnOtherEntry(const std::string& path) override {
    selection_.passed.push_back({PassedEntry::Kind::OtherEntry, path, 0});
  }

private:
  bool allFiles_;
  // Refers to the caller's object, which must outlive the collector.
  Selection& selection_;
};

}  // namespace

bool HasBookExtension(std::string_view name) {
  return EndsWithIgnoringCase(name, ".ebk") || EndsWithIgnoringCase(name, ".ebk2");
}

Selection SelectBooks(const std::string& folder, bool allFiles, bool followLinks, const std::string& outputFolder) {
  Selection selection;
  Collector collector(allFiles, selection);
  WalkOptions options;
  options.sortByName = true;
  options.followLinks = followLinks;
  // An output folder that does not exist yet holds nothing to pass over, so no identity is set.
  if (!outputFolder.empty() && IsFolder(outputFolder)) options.passOver = IdentifyFile(outputFolder);
  WalkFolder(folder, options, collector);
  return selection;
}
