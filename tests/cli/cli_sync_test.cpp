// --sync puts on the disk the entry of every folder the run made, not only the texts in them: a
// text synced into a folder whose own entry is lost in a power cut is lost with it.
#include "tests/cli/cli_fixture.h"

#ifndef _WIN32

#include <map>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

constexpr const char* kStrace = "/usr/bin/strace";

// The folders made (mkdir that succeeded) and, for each, whether its parent folder was synced after it.
struct FolderCalls {
  std::vector<std::string> made;
  std::set<std::string> parentSynced;
};

// The quoted path after `call(` (or after `call(AT_FDCWD, `) and the number after " = ", from a
// line "PID call(...) = N" that strace -f writes; false for any other line.
bool ParseCall(const std::string& line, const std::string& call, std::string& argument, long& result) {
  const std::size_t at = line.find(" " + call + "(");
  const std::size_t equals = line.rfind(" = ");
  if (at == std::string::npos || equals == std::string::npos) return false;
  result = std::strtol(line.c_str() + equals + 3, nullptr, 10);
  std::size_t start = at + call.size() + 2;
  if (line.compare(start, 11, "AT_FDCWD, \"") == 0) start += 10;
  if (line[start] == '"') {
    const std::size_t end = line.find('"', start + 1);
    argument = line.substr(start + 1, end - start - 1);
  } else {
    argument = line.substr(start, line.find_first_of(",)", start) - start);
  }
  return true;
}

FolderCalls ReadTrace(const std::string& log) {
  FolderCalls calls;
  std::map<std::string, std::string> openFolders;  // fd -> folder
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::string argument;
    long result = -1;
    if (ParseCall(line, "mkdir", argument, result)) {
      if (result == 0) calls.made.push_back(argument);
    } else if (ParseCall(line, "openat", argument, result)) {
      if (result < 0) continue;
      // A number closed and taken again by a file no longer names the folder.
      if (line.find("O_DIRECTORY") != std::string::npos) {
        openFolders[std::to_string(result)] = argument;
      } else {
        openFolders.erase(std::to_string(result));
      }
    } else if (ParseCall(line, "fsync", argument, result)) {
      const auto folder = openFolders.find(argument);
      if (result != 0 || folder == openFolders.end()) continue;
      // A parent synced counts for every folder made in it before now.
      for (const std::string& made : calls.made) {
        if (ParentFolder(made) == folder->second) calls.parentSynced.insert(made);
      }
    }
  }
  return calls;
}

TEST_F(CliTest, SyncPutsTheEntryOfEveryFolderItMadeOnTheDisk) {
  if (!Exists(kStrace)) GTEST_SKIP() << "needs strace (scripts/setup installs it)";
  const std::string lib = InDir("lib");
  WriteBook(Join(lib, "a.ebk"), "甲");
  WriteBook(Join(Join(lib, "sub"), "b.ebk"), "乙");
  const std::string out = Join(Join(InDir("out"), "new"), "deep");
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync);
    const std::string log = InDir(sync ? "sync.log" : "plain.log");
    // LeakSanitizer cannot work under ptrace: a sanitized build's leak check is left to its other tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0";
    std::vector<std::string> args = {kStrace, "-f", "-qq", "-E", asanOptions, "-e", "trace=mkdir,openat,fsync", "-o", log, Cli(),
                                     "-r", lib, "-o", sync ? out : out + "2", "--keep-tree", "-j", "2"};
    if (sync) args.push_back("--sync");
    const auto run = testsupport::RunProcess(args, InDir(""));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const FolderCalls calls = ReadTrace(ReadBytes(log));
    // out, out/new, out/new/deep and deep/sub; then deep2 and deep2/sub.
    ASSERT_EQ(calls.made.size(), sync ? 4u : 2u) << ReadBytes(log);
    for (const std::string& made : calls.made) {
      EXPECT_EQ(calls.parentSynced.count(made), sync ? 1u : 0u) << made;
    }
    if (sync) {
      EXPECT_EQ(ReadBytes(Join(Join(out, "sub"), "b.txt")), Utf16Text("乙"));
    }
  }
}

}  // namespace

#endif
