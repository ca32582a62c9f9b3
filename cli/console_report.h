// Tells the user how a batch goes: progress line, per-book lines, error lines and the closing summary.
#ifndef PAGEWISP_CLI_CONSOLE_REPORT_H
#define PAGEWISP_CLI_CONSOLE_REPORT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"
#include "jobs/batch.h"

struct ReportSettings {
  Verbosity verbosity = Verbosity::Normal;
  bool progressLine = false;  // rewrite one status line on stderr in place
  bool skipExisting = false;  // leave books whose text file exists alone
};

class ConsoleReport : public BatchObserver {
public:
  ConsoleReport(std::FILE* out, std::FILE* err, ReportSettings settings);

  bool BeforeItem(std::size_t index, std::size_t total, const BatchItem& item) override;
  void AfterItem(std::size_t index, std::size_t total, const BatchItem& item, ConvertResult result) override;

  // Once the batch is over: clears the progress line, then prints the summary.
  void Finish(std::size_t total, const BatchOutcome& outcome, BatchPolicy policy);

private:
  void ShowProgress(std::size_t done, std::size_t total, const BatchItem& item);
  void ClearProgress();

  std::FILE* out_;
  std::FILE* err_;
  ReportSettings settings_;
  std::size_t progressWidth_ = 0;  // bytes of the progress line now on screen
  std::vector<std::pair<std::string, ConvertResult>> failures_;
};

// "pagewisp-cli: PATH: REASON", the line every failing book gets.
std::string ErrorLine(const std::string& path, ConvertResult result);

#endif
