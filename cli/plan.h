// Turns the parsed command line into the list of conversions to run. Pure: no file system access.
#ifndef PAGEWISP_CLI_PLAN_H
#define PAGEWISP_CLI_PLAN_H

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "jobs/book_task.h"

struct Plan {
  // Each target is the text file the book wants; empty with -t and with -o -.
  std::vector<RunBook> books;
  std::vector<std::string> folders;  // to exist before the first book is converted
};

// selected: with -r, the books SelectBooks found below options.folder; ignored otherwise.
// Targets may still clash (a.ebk beside a.ebk2); the run makes them distinct.
Plan MakePlan(const CliOptions& options, const std::vector<std::string>& selected);

#endif
