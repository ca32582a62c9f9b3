// Tells the user how a run goes, all on standard error: the progress line, one line per failure as
// it happens, -v lines, and the closing summary. Standard output is left to the text.
#ifndef PAGEWISP_CLI_CONSOLE_REPORT_H
#define PAGEWISP_CLI_CONSOLE_REPORT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/plan.h"
#include "jobs/book_selection.h"
#include "cli/target_folders.h"
#include "jobs/book_run.h"

// Why a run left books untried, as the closing line names it.
enum class StopCause {
  None,         // nothing stopped the run early
  DiskFull,     // a text could not be written for lack of space
  FailFast,     // --fail-fast after the first failure
  StopRequest,  // the run was asked to stop
};

struct ReportSettings {
  Verbosity verbosity = Verbosity::Normal;
  bool progressLine = false;  // rewrite one status line in place (standard error is a terminal)
  bool test = false;          // books are tested, not converted
  bool toStandardOutput = false;
};

class ConsoleReport : public RunObserver {
public:
  ConsoleReport(std::FILE* err, ReportSettings settings);

  // What the folder walk met and did not take, in walk order.
  void PassedOver(const PassedOverEntry& entry);
  // A folder the texts go into could not be made. A book whose text needed a folder that folders
  // says failed is reported with that folder's reason; folders must outlive the run.
  void FolderFailed(const FolderFailure& failure);
  void UseTargetFolders(const TargetFolders& folders) { folders_ = &folders; }
  // A book finished (in any order): moves the progress line on.
  void Finished(std::size_t finishedCount, std::size_t total, const RunBook& book) override;
  // With -v, the "BOOK -> TEXT" line of a book whose text is about to be put in place.
  std::string InPlaceLine(std::size_t index, const RunBook& book) override;
  // Book's outcome, in the books' order.
  void Delivered(std::size_t index, const RunBook& book, const BookOutcome& outcome) override;
  // After the run of total books: clears the progress line and sums up what run says. The books never
  // started (the first of them is firstNotTried) were left for the reason cause says.
  void Finish(std::size_t total, const RunSummary& run, const std::string& firstNotTried, StopCause cause);

  bool AnyFailure() const { return !failures_.empty(); }

private:
  void Line(const std::string& line);
  // What the book's text lost without failing (U+FFFD for UTF-16 that is not well formed), unless -q.
  void Warn(const RunBook& book, const BookOutcome& outcome);
  std::string ConvertedLine(const RunBook& book) const;
  void ClearProgress();

  std::FILE* err_;
  ReportSettings settings_;
  std::size_t progressWidth_ = 0;  // bytes of the progress line now on screen
  std::vector<std::string> failures_;  // "PATH: REASON", in the order they were reported
  std::size_t folderFailures_ = 0;
  std::size_t converted_ = 0;
  std::size_t skipped_ = 0;
  const TargetFolders* folders_ = nullptr;
};

// "pagewisp-cli: PATH: REASON" without the line end, PATH escaped; the line every failure gets.
std::string ErrorLine(const std::string& path, const std::string& reason);

#endif
