#include "cli/output_target.h"

#include "base/file_system.h"
#include "base/path_rules.h"
#include "cli/line_escape.h"

namespace {

// Needs a path that is not empty, since back() is undefined on an empty string; ResolveOutput
// returns before this for an empty output.
bool EndsInSeparator(const std::string& path) { return path.back() == '/' || FileNameOf(path).empty(); }

}  // namespace

std::string ResolveOutput(CliOptions& options, std::vector<std::string>& foldersToMake) {
  if (!options.output || options.output->empty() || !options.WritesFiles()) return {};
  const std::string output = *options.output;
  if (options.folder) {
    // Every book would fail against it; better to say so before the first one.
    if (PathExists(output) && !IsFolder(output)) {
      return "-o " + EscapeName(output) + " is not a folder; with -r, -o names the folder the texts go into";
    }
    return {};
  }
  if (options.books.size() != 1) return {};
  const bool existingFolder = IsFolder(output);
  if (!existingFolder && !EndsInSeparator(output)) {
    options.outputNamesText = true;
    return {};
  }
  if (!existingFolder) foldersToMake.push_back(output);
  options.output = FlatTextTarget(output, options.books.front());
  return {};
}
