// Command-line parsing that a process test would only show indirectly: the default job count, and
// the words of each usage error.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

namespace {

// Every malformed value is a usage error that names the option and what it takes, before any book
// is looked at; a value is never taken from the argument after an empty "--option=".
TEST(CliOptions, MalformedValuesAreUsageErrorsThatSayWhatTheOptionTakes) {
  struct Case {
    std::vector<const char*> args;
    std::string fault;
  };
  const std::string jobs = "-j (--jobs) takes a whole number of books from 1 to 64, not ";
  const std::string encoding = "--encoding takes utf-16le, utf-8, utf-8-bom or gb18030, not ";
  const std::vector<Case> cases = {
      {{"-j", "abc", "a.ebk"}, jobs + "'abc'"},
      {{"-j", "0", "a.ebk"}, jobs + "'0'"},
      {{"-j", "65", "a.ebk"}, jobs + "'65'"},
      {{"-j", "-1", "a.ebk"}, jobs + "'-1'"},
      {{"-j", "1.5", "a.ebk"}, jobs + "'1.5'"},
      {{"-j", " 2", "a.ebk"}, jobs + "' 2'"},
      {{"-j", "99999999999999999999", "a.ebk"}, jobs + "'99999999999999999999'"},
      {{"--jobs=", "a.ebk"}, "-j (--jobs) needs a value after '='"},
      {{"--encoding=", "a.ebk"}, "--encoding needs a value after '='"},
      {{"--encoding", "a.ebk"}, encoding + "'a.ebk'"},
      {{"--encoding", "latin1", "a.ebk"}, encoding + "'latin1'"},
      {{"--encoding", "\x1b[2J", "a.ebk"}, encoding + "'\\x1b[2J'"},  // shown escaped, on one line
      {{"--output=", "a.ebk"}, "-o (--output) needs a value after '='"},
      {{"-o", "", "a.ebk"}, "-o (--output) takes a file or folder name ('-' for standard output), not an empty one"},
      {{"-r", ""}, "-r (--recursive) takes a folder name, not an empty one"},
      {{"--recursive=", "lib"}, "-r (--recursive) needs a value after '='"},
      {{""}, "a BOOK is an empty name"},
      {{"--salvage=no", "a.ebk"}, "--salvage takes no value"},
      {{"--keep-going=0", "a.ebk"}, "-k (--keep-going) takes no value"},
      {{"-q=1", "a.ebk"}, "-q (--quiet) takes no value"},
      {{"--version", "extra"}, "--version takes nothing else"},
      {{"--version", "-q"}, "--version takes nothing else"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"pagewisp-cli"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.fault);
    const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), 4);
    EXPECT_EQ(parsed.kind, ParsedCommandLine::Kind::UsageError);
    EXPECT_EQ(parsed.text, c.fault);
  }
}

TEST(CliOptions, WellFormedValuesStillParse) {
  const char* const argv[] = {"pagewisp-cli", "--jobs=12", "--encoding=UTF8", "-o", "-", "--", "--salvage=x"};
  const ParsedCommandLine parsed = ParseCommandLine(7, argv, 4);
  ASSERT_EQ(parsed.kind, ParsedCommandLine::Kind::Run) << parsed.text;
  EXPECT_EQ(parsed.options.jobs, 12u);
  EXPECT_EQ(parsed.options.encoding, TextEncoding::Utf8);
  EXPECT_EQ(parsed.options.books, std::vector<std::string>{"--salvage=x"});  // a book after "--"
  const char* const version[] = {"pagewisp-cli", "--version"};
  EXPECT_EQ(ParseCommandLine(2, version, 4).kind, ParsedCommandLine::Kind::Version);
  const char* const help[] = {"pagewisp-cli", "-r", "lib", "--help"};  // help wins wherever it stands
  EXPECT_EQ(ParseCommandLine(4, help, 4).kind, ParsedCommandLine::Kind::Help);
}

}  // namespace
