// Turns the parsed command line into the list of conversions to run. Pure: no file system access.
#ifndef PAGEWISP_CLI_PLAN_H
#define PAGEWISP_CLI_PLAN_H

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "jobs/batch.h"

struct Plan {
  std::vector<BatchItem> items;
  std::vector<std::string> folders;  // to exist before the first book is converted
  BatchPolicy policy = BatchPolicy::StopAtFirstFailure;
  TextEncoding encoding = TextEncoding::Utf16Le;
};

// collected: with -r, every file below options.folder as CollectFiles listed it; ignored otherwise.
Plan MakePlan(const CliOptions& options, const std::vector<std::string>& collected);

#endif
