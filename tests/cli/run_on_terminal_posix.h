// Runs a program on a pseudo-terminal of its own, for what a program does only when a user watches.
#ifndef PAGEWISP_TESTS_CLI_RUN_ON_TERMINAL_POSIX_H
#define PAGEWISP_TESTS_CLI_RUN_ON_TERMINAL_POSIX_H

#include <string>
#include <vector>

#include "tests/cli/run_process.h"

// util-linux's script: runs a shell command with its standard streams on a new pseudo-terminal.
inline const std::string kTerminalScript = "/usr/bin/script";

// Runs words (the program's path first) on a terminal; what the terminal showed, standard error
// included, is the result's out. scratchFolder takes the files the run's output passes through.
inline testsupport::ProcessResult RunOnTerminal(const std::vector<std::string>& words, const std::string& scratchFolder) {
  // Appended piece by piece: GCC 12 warns (-Wrestrict) of a chain of + on strings that cannot overlap.
  std::string command;
  for (const std::string& word : words) command.append(" '").append(word).append("'");
  return testsupport::RunProcess({kTerminalScript, "-qec", command, "/dev/null"}, scratchFolder);
}

#endif
