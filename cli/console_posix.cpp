#include "cli/console.h"

#include <unistd.h>

bool IsTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) != 0;
}

void UseBinaryMode(std::FILE*) {}

// The terminal decodes our bytes by the same locale that produced the paths: nothing to set.
ConsoleOutputSetup::ConsoleOutputSetup() = default;
ConsoleOutputSetup::~ConsoleOutputSetup() = default;
