/*
 * Cuts the buffer at its zero bytes, then joins the first part, a folder, to each later one.
 */
#include <cstring>

#include "base/path_rules.h"
#include "ui/pickers.h"

std::vector<std::string> SplitPickedNames(const char* buffer, std::size_t size) {
  std::vector<std::string> parts;
  std::size_t position = 0;
  while (position < size && buffer[position] != '\0') {
    const std::size_t length = strnlen(buffer + position, size - position);
    parts.emplace_back(buffer + position, length);
    // Steps over the zero byte: for "C:\a", "x", "y" position goes 0, 5, 7, 9 and stops at the
    // second zero.
    position += length + 1;
  }
  if (parts.size() <= 1) return parts;  // one full path, or nothing
  std::vector<std::string> paths;
  paths.reserve(parts.size() - 1);
  for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(JoinPath(parts[0], parts[i]));
  return paths;
}
