#include "cli/plan.h"

#include <unordered_set>
#include <string_view>

#include "jobs/path_rules.h"

namespace {

// The part of path below folder, as CollectFiles builds paths: JoinPath(folder, name) at each level.
std::string_view BelowFolder(std::string_view path, std::string_view folderPrefix) {
  if (path.substr(0, folderPrefix.size()) == folderPrefix) path.remove_prefix(folderPrefix.size());
  return path;
}

void PlanBooks(const CliOptions& options, Plan& plan) {
  for (const std::string& book : options.books) {
    plan.items.push_back({book, options.output ? *options.output : MakeTextFileName(book)});
  }
}

void PlanFolder(const CliOptions& options, const std::vector<std::string>& collected, Plan& plan) {
  const std::string& targetFolder = options.output ? *options.output : *options.folder;
  plan.folders.push_back(targetFolder);
  // JoinPath with an empty name gives the folder followed by exactly one separator.
  const std::string folderPrefix = JoinPath(*options.folder, "");
  std::unordered_set<std::string> plannedFolders;
  for (const std::string& path : collected) {
    const std::string name = FileNameOf(path);
    const std::string textName = MakeTextFileName(name);
    if (!options.keepTree) {
      plan.items.push_back({path, JoinPath(targetFolder, textName)});
      continue;
    }
    const std::string_view relative = BelowFolder(path, folderPrefix);
    // relative ends in name; what stands before it is the subfolder chain, separator included.
    const std::string_view subfolders = relative.substr(0, relative.size() - name.size());
    plan.items.push_back({path, JoinPath(targetFolder, std::string(subfolders) + textName)});
    if (!subfolders.empty()) {
      std::string folder = JoinPath(targetFolder, subfolders.substr(0, subfolders.size() - 1));
      if (plannedFolders.insert(folder).second) plan.folders.push_back(std::move(folder));
    }
  }
}

}  // namespace

Plan MakePlan(const CliOptions& options, const std::vector<std::string>& collected) {
  Plan plan;
  plan.policy = options.keepGoing ? BatchPolicy::KeepGoing : BatchPolicy::StopAtFirstFailure;
  plan.encoding = options.encoding;
  if (options.folder) {
    PlanFolder(options, collected, plan);
  } else {
    PlanBooks(options, plan);
  }
  return plan;
}
