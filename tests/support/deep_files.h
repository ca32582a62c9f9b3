// Files at any depth for tests, reached as the programs reach them: paths as byte strings in the
// process's code page, given to the file calls by base's own rules (on Windows its long-path form).
#ifndef PAGEWISP_TESTS_SUPPORT_DEEP_FILES_H
#define PAGEWISP_TESTS_SUPPORT_DEEP_FILES_H

#include <cstddef>
#include <string>
#include <string_view>

namespace deepfiles {

void Write(const std::string& path, std::string_view bytes);  // throws when it cannot
std::string Read(const std::string& path);                    // throws when missing
// Removes path and everything below it, which a temporary folder's own removal cannot reach on
// Windows past the old path limit; what cannot be removed is left.
void RemoveTree(const std::string& path);
// How many characters path has as Windows counts them (UTF-16 units); elsewhere its code points.
std::size_t CharacterCount(std::string_view path);
// Folders below top (not made here), Chinese names among them, until the path has at least
// `characters` characters; one sequence of names, so a shallower folder lies on the way to a deeper one.
std::string DeepFolder(const std::string& top, std::size_t characters);

}  // namespace deepfiles

#endif
