#include "cli/parent_folder.h"

#include "jobs/path_rules.h"

std::string ParentFolder(std::string_view path) {
  // A folder given with a trailing separator names the same folder as without it.
  std::string_view folder = path;
  while (!folder.empty() && FileNameOf(folder).empty()) folder.remove_suffix(1);
  const std::size_t nameLength = FileNameOf(folder).size();
  if (nameLength >= folder.size()) return {};
  // FileNameOf stops at a separator of one byte, so the byte before the name is that separator.
  return std::string(folder.substr(0, folder.size() - nameLength - 1));
}
