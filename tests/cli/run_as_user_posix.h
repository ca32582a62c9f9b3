// Runs a program as an unprivileged user when the tests run as root, where permissions would not bite.
#ifndef PAGEWISP_TESTS_CLI_RUN_AS_USER_POSIX_H
#define PAGEWISP_TESTS_CLI_RUN_AS_USER_POSIX_H

#include <unistd.h>

#include <string>
#include <vector>

#include "base/file_system.h"
#include "tests/cli/run_process.h"

// util-linux's setpriv, which root runs a program through as nobody.
inline const std::string kSetpriv = "/usr/bin/setpriv";

// False when the tests run as root and cannot become another user.
inline bool CanRunAsUser() { return ::geteuid() != 0 || PathExists(kSetpriv); }

// Runs args (the program's path first) as nobody when the tests run as root, else as the tests' user.
inline testsupport::ProcessResult RunAsUser(std::vector<std::string> args, const std::string& scratchFolder) {
  if (::geteuid() == 0) {
    const std::vector<std::string> drop = {kSetpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    args.insert(args.begin(), drop.begin(), drop.end());
  }
  return testsupport::RunProcess(args, scratchFolder);
}

#endif
