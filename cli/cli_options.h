// What the command line asks for, before anything touches the file system.
#ifndef PAGEWISP_CLI_CLI_OPTIONS_H
#define PAGEWISP_CLI_CLI_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "engine/converter.h"
#include "jobs/book_task.h"

enum class Verbosity { Quiet, Normal, Verbose };

struct CliOptions {
  std::vector<std::string> books;     // in argument order
  std::optional<std::string> folder;  // -r: convert the books below it
  std::optional<std::string> output;  // -o: the target file ("-": standard output), or with -r the target folder
  // -o names the one book's text file itself, not a folder it goes into (set by ResolveOutput): a
  // device or a FIFO named so is written into.
  bool outputNamesText = false;
  bool keepTree = false;
  bool allFiles = false;     // with -r: every regular file, not only *.ebk and *.ebk2
  bool followLinks = false;  // with -r: enter links to folders
  bool failFast = false;     // stop handing out books after the first failure
  bool skipExisting = false;
  bool salvage = false;  // write what reads, leave out damaged blocks
  bool test = false;     // read and inflate every book, write nothing
  bool sync = false;     // each text on the disk before it is renamed into place, its folder after
  unsigned jobs = 1;     // books converted at once
  TextEncoding encoding = TextEncoding::Utf16Le;
  Verbosity verbosity = Verbosity::Normal;

  bool ToStandardOutput() const { return output && *output == "-" && !folder; }
  // Whether the run writes text files (the jobs' rule): not with -t, nor with -o -.
  bool WritesFiles() const { return WritesTextFiles(test, ToStandardOutput()); }
};

struct ParsedCommandLine {
  enum class Kind { Run, Help, Version, UsageError };
  Kind kind = Kind::UsageError;
  CliOptions options;  // meaningful for Run
  std::string text;    // the help text for Help, the version for Version, the fault for UsageError
};

// The one line that usage errors print.
extern const char* const kUsageLine;

// The most books converted at once; each holds a slot the interrupt handler cleans up.
inline constexpr unsigned kMaxJobs = 64;

// An --encoding value in any case, with its common spellings; nullopt when unknown.
std::optional<TextEncoding> ParseEncodingName(std::string name);

// Never throws; an unknown option, a bad value or a contradictory mix gives Kind::UsageError.
// defaultJobs is what -j is when not given (the number of cores).
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, unsigned defaultJobs);

#endif
