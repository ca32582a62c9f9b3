// The path of a program the build made, as a test hands it to the system.
#ifndef PAGEWISP_TESTS_SUPPORT_BUILT_PROGRAM_H
#define PAGEWISP_TESTS_SUPPORT_BUILT_PROGRAM_H

#include <string>

namespace testsupport {

inline std::string BuiltProgramPath(std::string path) {
#ifdef _WIN32
  // Under Wine the build's paths are Unix paths; drive Z: is the Unix root there.
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) c = c == '/' ? '\\' : c;
    path = "Z:" + path;
  }
#endif
  return path;
}

}  // namespace testsupport

#endif
