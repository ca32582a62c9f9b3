/*
 * Cuts trailing spaces, not tabs; a text of spaces alone becomes empty.
 */
#include "jobs/file_layer.h"

std::string AsOpenedByFileLayer(std::string_view typed) {
  const auto last = typed.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view() : typed.substr(0, last + 1));
}
