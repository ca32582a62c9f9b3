#include "cli/console_report.h"

#include <algorithm>

#include "cli/failure_reason.h"
#include "cli/file_system.h"
#include "jobs/path_rules.h"

std::string ErrorLine(const std::string& path, ConvertResult result) {
  return "pagewisp-cli: " + path + ": " + FailureReason(result) + "\n";
}

ConsoleReport::ConsoleReport(std::FILE* out, std::FILE* err, ReportSettings settings)
    : out_(out), err_(err), settings_(settings) {}

bool ConsoleReport::BeforeItem(std::size_t index, std::size_t total, const BatchItem& item) {
  if (settings_.skipExisting && PathExists(item.target)) {
    if (settings_.verbosity == Verbosity::Verbose) {
      ClearProgress();
      std::fprintf(out_, "%s: skipped, %s exists\n", item.source.c_str(), item.target.c_str());
      std::fflush(out_);
    }
    return false;
  }
  ShowProgress(index, total, item);
  return true;
}

void ConsoleReport::AfterItem(std::size_t, std::size_t, const BatchItem& item, ConvertResult result) {
  if (result != CONVERT_OK) {
    ClearProgress();
    std::fputs(ErrorLine(item.source, result).c_str(), err_);
    std::fflush(err_);
    failures_.emplace_back(item.source, result);
  } else if (settings_.verbosity == Verbosity::Verbose) {
    ClearProgress();
    std::fprintf(out_, "%s -> %s\n", item.source.c_str(), item.target.c_str());
    std::fflush(out_);
  }
}

void ConsoleReport::Finish(std::size_t total, const BatchOutcome& outcome, BatchPolicy policy) {
  ClearProgress();
  if (settings_.verbosity == Verbosity::Quiet) return;
  if (policy == BatchPolicy::KeepGoing && !failures_.empty()) {
    std::fprintf(err_, "pagewisp-cli: %zu of %zu books failed:\n", failures_.size(), total);
    for (const auto& [path, result] : failures_) std::fprintf(err_, "  %s: %s\n", path.c_str(), FailureReason(result));
  }
  const std::size_t untried = total - outcome.converted - outcome.failed - outcome.skipped;
  if (untried > 0) {
    std::fprintf(err_, "pagewisp-cli: stopped at the first failure; %zu not tried (-k converts them too)\n",
                 untried);
  }
  std::fflush(err_);
  std::fprintf(out_, "%zu converted, %zu skipped, %zu failed\n", outcome.converted, outcome.skipped,
               outcome.failed);
  std::fflush(out_);
}

void ConsoleReport::ShowProgress(std::size_t done, std::size_t total, const BatchItem& item) {
  if (!settings_.progressLine || settings_.verbosity == Verbosity::Quiet || total < 2) return;
  std::string line = "[";
  line.append(std::to_string(done)).append("/").append(std::to_string(total)).append("] ");
  line.append(FileNameOf(item.source));
  // Pad over a longer previous line; bytes never count fewer than the columns they fill.
  const std::size_t width = line.size();
  std::string padding = width < progressWidth_ ? std::string(progressWidth_ - width, ' ') : std::string();
  std::fprintf(err_, "\r%s%s", line.c_str(), padding.c_str());
  std::fflush(err_);
  progressWidth_ = std::max(width, progressWidth_);
}

void ConsoleReport::ClearProgress() {
  if (progressWidth_ == 0) return;
  std::fprintf(err_, "\r%s\r", std::string(progressWidth_, ' ').c_str());
  std::fflush(err_);
  progressWidth_ = 0;
}
