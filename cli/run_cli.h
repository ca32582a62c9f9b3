// The whole command: arguments in, exit status out (0 all converted or skipped, 1 a book failed, 2 usage).
#ifndef PAGEWISP_CLI_RUN_CLI_H
#define PAGEWISP_CLI_RUN_CLI_H

#include <cstdio>

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int RunCli(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

#endif
