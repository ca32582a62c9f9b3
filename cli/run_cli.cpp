#include "cli/run_cli.h"

#include <string>
#include <thread>
#include <vector>

#include "base/file_system.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/console_report.h"
#include "cli/output_target.h"
#include "cli/plan.h"
#include "jobs/book_selection.h"
#include "cli/target_folders.h"
#include "jobs/book_run.h"
#include "jobs/interrupt_cleanup.h"

namespace {

static_assert(kMaxJobs <= static_cast<unsigned>(kTemporarySlots), "each book in flight needs a cleanup slot");

RunOptions RunOptionsOf(const CliOptions& options, std::FILE* out) {
  RunOptions run;
  run.book.encoding = options.encoding;
  run.book.salvage = options.salvage;
  run.book.test = options.test;
  run.book.skipExisting = options.skipExisting;
  run.book.sync = options.sync;
  if (options.ToStandardOutput()) {
    UseBinaryMode(out);
    run.book.standardOutput = out;
  }
  run.stop = options.failFast ? StopPolicy::AtFirstFailure : StopPolicy::GoOn;
  run.workers = options.jobs;
  run.spreadOverFolders = true;
  run.cleanUpOnInterrupt = true;
  run.programName = "pagewisp-cli";
  return run;
}

int UsageFault(std::FILE* err, const std::string& fault) {
  std::fprintf(err, "pagewisp-cli: %s\n%s\nRun 'pagewisp-cli --help' for more.\n", fault.c_str(), kUsageLine);
  return kExitUsage;
}

int RunConversion(CliOptions options, std::FILE* out, std::FILE* err, bool outClosed) {
  std::vector<std::string> outputFolders;
  if (const std::string fault = ResolveOutput(options, outputFolders); !fault.empty()) return UsageFault(err, fault);

  if (options.ToStandardOutput() && outClosed) {
    std::fprintf(err, "pagewisp-cli: standard output is closed, so -o - has nowhere to write the text;\n"
                      "give it a file or a pipe, or name a text file with -o\n");
    return kExitUsage;
  }

  if (options.ToStandardOutput() && options.encoding == TextEncoding::Utf16Le && IsTerminal(out)) {
    std::fprintf(err,
                 "pagewisp-cli: standard output is a terminal, which would show UTF-16LE text as garbage;\n"
                 "use --encoding utf-8, or redirect it to a file or a pipe\n");
    return kExitUsage;
  }

  ReportSettings settings;
  settings.verbosity = options.verbosity;
  settings.progressLine = IsTerminal(err);
  settings.test = options.test;
  settings.toStandardOutput = options.ToStandardOutput();
  ConsoleReport report(err, settings);

  Selection selection;
  if (options.folder) {
    // Texts written into a folder below the walked one are never taken as books on the next run.
    const bool writesFolder = options.output && options.WritesFiles();
    SelectionRules rules;
    rules.allFiles = options.allFiles;
    rules.followLinks = options.followLinks;
    if (writesFolder) rules.outputFolder = *options.output;
    // The run's workers list the folders before they convert; -j 1 keeps to one thread.
    rules.listers = options.jobs > 1 ? options.jobs - 1 : 0;
    selection = SelectBooks(*options.folder, rules);
  }
  for (const PassedOverEntry& entry : selection.passedOver) report.PassedOver(entry);

  Plan plan = MakePlan(options, selection.books);
  // A folder that cannot be made is reported once; each book below it fails for its reason.
  TargetFolders folders;
  report.UseTargetFolders(folders);
  if (options.WritesFiles()) {
    outputFolders.insert(outputFolders.end(), plan.folders.begin(), plan.folders.end());
    for (const FolderFailure& failure : folders.Make(outputFolders, options.sync)) report.FolderFailed(failure);
  }

  const std::size_t total = plan.books.size();
  RunSummary summary;
  // With --fail-fast an unlistable folder stops the run before its first book.
  if (!(options.failFast && report.AnyFailure())) {
    BookRun run(RunOptionsOf(options, out), report);
    summary = run.Run(plan.books);
  }
  const std::size_t started = summary.started;
  StopCause cause = StopCause::None;
  if (summary.DiskFull()) {
    cause = StopCause::DiskFull;
  } else if (started < total && options.failFast && report.AnyFailure()) {
    cause = StopCause::FailFast;
  } else if (started < total && summary.stopRequested) {
    cause = StopCause::StopRequest;
  }
  const std::size_t firstNotTried = summary.firstNotTried;
  report.Finish(total, summary, firstNotTried < total ? plan.books[firstNotTried].source : std::string(), cause);
  return report.AnyFailure() ? kExitFailed : kExitOk;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool outClosed) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv, std::thread::hardware_concurrency());
  switch (parsed.kind) {
    case ParsedCommandLine::Kind::Help:
      std::fputs(parsed.text.c_str(), out);
      if (!parsed.text.empty() && parsed.text.back() != '\n') std::fputc('\n', out);
      return kExitOk;
    case ParsedCommandLine::Kind::Version:
      std::fprintf(out, "%s\n", parsed.text.c_str());
      return kExitOk;
    case ParsedCommandLine::Kind::UsageError:
      return UsageFault(err, parsed.text);
    case ParsedCommandLine::Kind::Run:
      break;
  }
  return RunConversion(parsed.options, out, err, outClosed);
}
