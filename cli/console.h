// What the command line needs to know about, and do to, the console it writes to.
#ifndef PAGEWISP_CLI_CONSOLE_H
#define PAGEWISP_CLI_CONSOLE_H

#include <cstdio>

// True when stream goes to a terminal (a console on Windows), not to a file or a pipe.
bool IsTerminal(std::FILE* stream);

// Bytes written to stream reach the file as they are (no CR added before LF on Windows).
void UseBinaryMode(std::FILE* stream);

// While alive, the console shows the bytes we write (paths in the process's code page) as
// that code page's characters; the console's previous setting comes back on destruction.
class ConsoleOutputSetup {
public:
  ConsoleOutputSetup();
  ~ConsoleOutputSetup();
  ConsoleOutputSetup(const ConsoleOutputSetup&) = delete;
  ConsoleOutputSetup& operator=(const ConsoleOutputSetup&) = delete;

private:
  [[maybe_unused]] unsigned previousCodePage_ = 0;  // 0: nothing to restore (used on Windows only)
};

#endif
