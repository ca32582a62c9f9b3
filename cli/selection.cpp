#include "cli/selection.h"

#include <cctype>

#include "base/path_rules.h"
#include "jobs/folder_walk.h"

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  text.remove_prefix(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != ending[i]) return false;
  }
  return true;
}

class Collector : public WalkObserver {
public:
  Collector(bool allFiles, Selection& selection) : allFiles_(allFiles), selection_(selection) {}

  void OnFile(const std::string& path) override {
    if (allFiles_ || HasBookExtension(FileNameOf(path))) selection_.books.push_back(path);
  }
  void OnUnlistableFolder(const std::string& folder, int systemError) override {
    selection_.passed.push_back({PassedEntry::Kind::UnlistableFolder, folder, systemError});
  }
  void OnOtherEntry(const std::string& path) override {
    selection_.passed.push_back({PassedEntry::Kind::OtherEntry, path, 0});
  }

private:
  bool allFiles_;
  Selection& selection_;
};

}  // namespace

bool HasBookExtension(std::string_view name) {
  return EndsWithIgnoringCase(name, ".ebk") || EndsWithIgnoringCase(name, ".ebk2");
}

Selection SelectBooks(const std::string& folder, bool allFiles, bool followLinks) {
  Selection selection;
  Collector collector(allFiles, selection);
  WalkOptions options;
  options.sortByName = true;
  options.followLinks = followLinks;
  WalkFolder(folder, options, collector);
  return selection;
}
