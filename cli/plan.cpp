#include "cli/plan.h"

#include <string_view>
#include <unordered_set>

#include "base/path_rules.h"

namespace {

// The part of path below folder, as the walk builds paths: JoinPath(folder, name) at each level.
std::string_view BelowFolder(std::string_view path, std::string_view folderPrefix) {
  if (path.substr(0, folderPrefix.size()) == folderPrefix) path.remove_prefix(folderPrefix.size());
  return path;
}

std::string BookTarget(const CliOptions& options, const std::string& book) {
  if (!options.WritesFiles()) return {};
  return options.output ? *options.output : MakeTextFileName(book);
}

void PlanFolder(const CliOptions& options, const std::vector<std::string>& selected, Plan& plan) {
  if (!options.WritesFiles() || !options.output) {
    // Each text beside its book, exactly as if the books had been named one by one.
    for (const std::string& path : selected) {
      plan.books.push_back({path, options.WritesFiles() ? MakeTextFileName(path) : std::string()});
    }
    return;
  }
  const std::string& targetFolder = *options.output;
  plan.folders.push_back(targetFolder);
  // JoinPath with an empty name gives the folder followed by exactly one separator.
  const std::string folderPrefix = JoinPath(*options.folder, "");
  std::unordered_set<std::string> plannedFolders;
  for (const std::string& path : selected) {
    if (!options.keepTree) {
      plan.books.push_back({path, FlatTextTarget(targetFolder, path)});
      continue;
    }
    const std::string name = FileNameOf(path);
    const std::string textName = MakeTextFileName(name);
    const std::string_view relative = BelowFolder(path, folderPrefix);
    // relative ends in name; what stands before it is the subfolder chain, separator included.
    const std::string_view subfolders = relative.substr(0, relative.size() - name.size());
    plan.books.push_back({path, JoinPath(targetFolder, std::string(subfolders) + textName)});
    if (!subfolders.empty()) {
      std::string folder = JoinPath(targetFolder, subfolders.substr(0, subfolders.size() - 1));
      if (plannedFolders.insert(folder).second) plan.folders.push_back(std::move(folder));
    }
  }
}

}  // namespace

Plan MakePlan(const CliOptions& options, const std::vector<std::string>& selected) {
  Plan plan;
  if (options.folder) {
    PlanFolder(options, selected, plan);
  } else {
    for (const std::string& book : options.books) {
      plan.books.push_back({book, BookTarget(options, book)});
      plan.books.back().targetNamed = options.outputNamesText && !plan.books.back().target.empty();
    }
  }
  return plan;
}
