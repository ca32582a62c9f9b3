#include "cli/console.h"

#include <unistd.h>

bool IsTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) != 0;
}

// The terminal decodes our bytes by the same locale that produced the paths: nothing to set.
ConsoleOutputSetup::ConsoleOutputSetup() = default;
ConsoleOutputSetup::~ConsoleOutputSetup() = default;
