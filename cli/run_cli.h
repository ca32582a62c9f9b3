// The whole command: arguments in, exit status out.
#ifndef PAGEWISP_CLI_RUN_CLI_H
#define PAGEWISP_CLI_RUN_CLI_H

#include <cstdio>

inline constexpr int kExitOk = 0;      // every book converted or skipped
inline constexpr int kExitFailed = 1;  // a book or a folder failed
inline constexpr int kExitUsage = 2;   // the command line is wrong; nothing was done

// out receives texts (-o -), help and version only; err every message. outClosed: the program was
// started with standard output closed, so out leads nowhere and -o - is refused.
int RunCli(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool outClosed = false);

#endif
