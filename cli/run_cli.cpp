#include "cli/run_cli.h"

#include <string>
#include <thread>
#include <vector>

#include "cli/book_task.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/console_report.h"
#include "cli/file_system.h"
#include "cli/interrupt_cleanup.h"
#include "cli/ordered_runner.h"
#include "cli/plan.h"
#include "cli/selection.h"
#include "jobs/distinct_targets.h"

namespace {

void GiveBooksDistinctTargets(Plan& plan) {
  std::vector<std::string> wanted;
  wanted.reserve(plan.books.size());
  for (const PlannedBook& book : plan.books) wanted.push_back(book.target);
  std::vector<std::string> distinct = MakeTargetsDistinct(wanted);
  for (std::size_t i = 0; i < plan.books.size() && i < distinct.size(); ++i) {
    plan.books[i].target = std::move(distinct[i]);
  }
}

int Convert(const CliOptions& options, std::FILE* out, std::FILE* err) {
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
  if (options.folder) selection = SelectBooks(*options.folder, options.allFiles, options.followLinks);
  for (const PassedEntry& entry : selection.passed) report.Passed(entry);

  Plan plan = MakePlan(options, selection.books);
  const bool writesFiles = !options.test && !options.ToStandardOutput();
  if (writesFiles) {
    GiveBooksDistinctTargets(plan);
    // A folder that cannot be made shows up as each book below it failing to create its text file.
    for (const std::string& folder : plan.folders) MakeDirectories(folder);
    InstallInterruptCleanup();
  }

  BookTaskSettings task;
  task.encoding = options.encoding;
  task.salvage = options.salvage;
  task.test = options.test;
  task.skipExisting = options.skipExisting;
  if (options.ToStandardOutput()) {
    UseBinaryMode(out);
    task.standardOutput = out;
  }

  const std::size_t total = plan.books.size();
  std::size_t started = 0;
  // With --fail-fast an unlistable folder stops the run before its first book.
  if (!(options.failFast && report.AnyFailure())) {
    started = RunInOrder<BookOutcome>(
        total, options.jobs, [&](std::size_t i) { return RunBookTask(plan.books[i], task); },
        [&](const BookOutcome& outcome) {
          return options.failFast && (outcome.status == BookStatus::Failed || outcome.status == BookStatus::Salvaged);
        },
        [&](std::size_t finishedCount, std::size_t i) { report.Finished(finishedCount, total, plan.books[i]); },
        [&](std::size_t i, BookOutcome&& outcome) { report.Delivered(plan.books[i], outcome); });
  }
  report.Finish(total, total - started, started < total ? plan.books[started].source : std::string());
  return report.AnyFailure() ? kExitFailed : kExitOk;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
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
      std::fprintf(err, "pagewisp-cli: %s\n%s\nRun 'pagewisp-cli --help' for more.\n", parsed.text.c_str(),
                   kUsageLine);
      return kExitUsage;
    case ParsedCommandLine::Kind::Run:
      break;
  }
  return Convert(parsed.options, out, err);
}
