#include "cli/run_cli.h"

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/console_report.h"
#include "cli/file_system.h"
#include "cli/plan.h"
#include "jobs/batch.h"
#include "jobs/directory_job.h"

namespace {

int Convert(const CliOptions& options, std::FILE* out, std::FILE* err) {
  std::vector<std::string> collected;
  if (options.folder) {
    // The desktop program treats a missing folder as an empty one; on a command line that is
    // far more likely a typing slip, which a silent success would hide.
    if (!IsDirectory(*options.folder)) {
      std::fprintf(err, "pagewisp-cli: %s: cannot open the folder\n", options.folder->c_str());
      return kExitFailed;
    }
    CollectFiles(*options.folder, collected);
  }
  const Plan plan = MakePlan(options, collected);
  // A folder that cannot be made shows up as every book below it failing to create its text file.
  for (const std::string& folder : plan.folders) MakeDirectories(folder);

  ReportSettings settings;
  settings.verbosity = options.verbosity;
  settings.progressLine = IsTerminal(err);
  settings.skipExisting = options.skipExisting;
  ConsoleReport report(out, err, settings);

  const TextEncoding encoding = plan.encoding;
  const BookConverter convert = [encoding](const char* source, const char* target) {
    return ConvertEbk2File(source, target, encoding);
  };
  const BatchOutcome outcome = RunBatch(plan.items, plan.policy, convert, &report);
  report.Finish(plan.items.size(), outcome, plan.policy);
  return outcome.failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  switch (parsed.kind) {
    case ParsedCommandLine::Kind::Help:
      std::fputs(parsed.text.c_str(), out);
      if (!parsed.text.empty() && parsed.text.back() != '\n') std::fputc('\n', out);
      return kExitOk;
    case ParsedCommandLine::Kind::Version:
      std::fprintf(out, "%s\n", parsed.text.c_str());
      return kExitOk;
    case ParsedCommandLine::Kind::UsageError:
      std::fprintf(err, "pagewisp-cli: %s\n%s\nRun 'pagewisp-cli --help' for more.\n", parsed.text.c_str(),
                   kUsageLine);
      return kExitUsage;
    case ParsedCommandLine::Kind::Run:
      break;
  }
  return Convert(parsed.options, out, err);
}
