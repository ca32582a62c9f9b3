// Command-line parsing that a process test would only show indirectly: the default job count.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace {

TEST(CliOptions, JobsDefaultToTheCoresAndStayWithinTheInterruptTable) {
  const char* const argv[] = {"pagewisp-cli", "a.ebk"};
  EXPECT_EQ(ParseCommandLine(2, argv, 6).options.jobs, 6u);
  EXPECT_EQ(ParseCommandLine(2, argv, 0).options.jobs, 1u);  // the count is unknown
  EXPECT_EQ(ParseCommandLine(2, argv, 1000).options.jobs, kMaxJobs);
  const char* const explicitJobs[] = {"pagewisp-cli", "-j", "3", "a.ebk"};
  EXPECT_EQ(ParseCommandLine(4, explicitJobs, 6).options.jobs, 3u);
  const char* const tooMany[] = {"pagewisp-cli", "-j", "65", "a.ebk"};
  EXPECT_EQ(ParseCommandLine(4, tooMany, 6).kind, ParsedCommandLine::Kind::UsageError);
}

}  // namespace
