// A Windows command line made of separate arguments, each quoted so that the C runtime's parser of the
// started program reads it back as it was.
#ifndef PAGEWISP_TESTS_SUPPORT_COMMAND_LINE_WIN_H
#define PAGEWISP_TESTS_SUPPORT_COMMAND_LINE_WIN_H

#include <string>
#include <vector>

namespace testsupport {

std::string CommandLineOf(const std::vector<std::string>& args);

}  // namespace testsupport

#endif
