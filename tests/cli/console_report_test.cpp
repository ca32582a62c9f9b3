// The closing line of a run that left books untried names the cause that stopped it, and no other.
#include "cli/console_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// What a report says after one failed book of three, the rest untried for cause.
std::string ClosingWords(StopCause cause) {
  std::FILE* err = std::tmpfile();
  EXPECT_NE(err, nullptr);
  if (err == nullptr) return {};
  {
    ConsoleReport report(err, ReportSettings{});
    RunBook book{"a.ebk", "a.txt"};
    BookOutcome failed;
    failed.details.result = CONVERT_ERR_OPEN_SOURCE;
    failed.details.step = ConvertStep::OpenSource;
    failed.details.fault = ConvertFault::SystemError;
    report.Delivered(0, book, failed);
    RunSummary run;
    run.started = 1;
    run.failures = 1;
    run.firstFailure = CONVERT_ERR_OPEN_SOURCE;
    report.Finish(3, run, "b.ebk", cause);
  }
  std::string text;
  std::rewind(err);
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;) text.append(buffer, n);
  std::fclose(err);
  return text;
}

TEST(ConsoleReportTest, ClosingLineNamesFailFastOnlyWhenItStoppedTheRun) {
  struct Case {
    StopCause cause;
    const char* line;
  };
  for (const Case& c : {Case{StopCause::FailFast, "pagewisp-cli: stopped after the first failure (--fail-fast); 2 books "
                                                  "not tried, from b.ebk on\n"},
                        Case{StopCause::StopRequest, "pagewisp-cli: stopped on request; 2 books not tried, from b.ebk on\n"},
                        Case{StopCause::None, "pagewisp-cli: stopped; 2 books not tried, from b.ebk on\n"}}) {
    SCOPED_TRACE(c.line);
    const std::string words = ClosingWords(c.cause);
    EXPECT_NE(words.find(c.line), std::string::npos) << words;
    EXPECT_EQ(words.find("--fail-fast") != std::string::npos, c.cause == StopCause::FailFast) << words;
  }
}

}  // namespace
