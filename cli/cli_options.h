// What the command line asks for, before anything touches the file system.
#ifndef PAGEWISP_CLI_CLI_OPTIONS_H
#define PAGEWISP_CLI_CLI_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "engine/converter.h"

enum class Verbosity { Quiet, Normal, Verbose };

struct CliOptions {
  std::vector<std::string> books;  // in argument order
  std::optional<std::string> folder;  // -r: convert every file below it
  std::optional<std::string> output;  // -o: the target file, or with -r the target folder
  bool keepTree = false;
  bool keepGoing = false;
  bool skipExisting = false;
  TextEncoding encoding = TextEncoding::Utf16Le;
  Verbosity verbosity = Verbosity::Normal;
};

struct ParsedCommandLine {
  enum class Kind { Run, Help, Version, UsageError };
  Kind kind = Kind::UsageError;
  CliOptions options;  // meaningful for Run
  std::string text;    // the help text for Help, the version for Version, the fault for UsageError
};

// The one line that usage errors print.
extern const char* const kUsageLine;

// Never throws; an unknown option, a bad value or a contradictory mix gives Kind::UsageError.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

#endif
