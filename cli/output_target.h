// What -o names, read against the file system before anything is converted: a folder for one book
// (as cp takes one), a folder to be made, or a file where a folder is wanted.
#ifndef PAGEWISP_CLI_OUTPUT_TARGET_H
#define PAGEWISP_CLI_OUTPUT_TARGET_H

#include <string>
#include <vector>

#include "cli/cli_options.h"

// With one book and -o naming an existing folder, or a path ending in a separator, the text goes
// into that folder under the book's text name: options.output becomes that file, and a folder that
// does not exist yet is added to foldersToMake; -o naming the text file itself sets
// options.outputNamesText. Returns a usage fault (-r with -o naming something
// that is not a folder), else an empty text.
std::string ResolveOutput(CliOptions& options, std::vector<std::string>& foldersToMake);

#endif
