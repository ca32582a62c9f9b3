// Runs a program to its end with its output captured, for tests that drive our programs from outside.
#ifndef PAGEWISP_TESTS_CLI_RUN_PROCESS_H
#define PAGEWISP_TESTS_CLI_RUN_PROCESS_H

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exitCode = -1;  // -1 when the program could not be started or did not exit normally
  std::string out;    // everything written to standard output
  std::string err;    // everything written to standard error
};

struct ProcessOptions {
  // The program starts with that stream closed (on Windows: without its handle), as from cron or a
  // service; what it would have written there is then empty in the result.
  bool closeStandardOutput = false;
  bool closeStandardError = false;
};

// args[0] is the program's path. Standard input is empty; output goes through files in scratchFolder.
ProcessResult RunProcess(const std::vector<std::string>& args, const std::string& scratchFolder,
                         const ProcessOptions& options = {});

}  // namespace testsupport

#endif
