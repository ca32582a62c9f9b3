// The folder that holds path, by the platform's path rules.
#ifndef PAGEWISP_CLI_PARENT_FOLDER_H
#define PAGEWISP_CLI_PARENT_FOLDER_H

#include <string>
#include <string_view>

// path without its last component and the separator before it; empty when there is no separator
// (or the separator is the first byte, the root, which needs no creating).
std::string ParentFolder(std::string_view path);

#endif
