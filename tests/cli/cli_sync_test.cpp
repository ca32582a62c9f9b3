// --sync puts on the disk the entry of every folder the run made, not only the texts in them: a
// text synced into a folder whose own entry is lost in a power cut is lost with it.
#include "tests/cli/cli_fixture.h"

#ifndef _WIN32

#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

constexpr const char* kStrace = "/usr/bin/strace";

// The folders made (mkdir that succeeded) and, for each, whether its parent folder was synced after it.
struct FolderCalls {
  std::vector<std::string> made;
  std::set<std::string> parentSynced;
};

FolderCalls ReadTrace(const std::string& log) {
  static const std::regex mkdirLine(R"re(^\d+ +mkdir\("([^"]+)", \d+\) += 0)re");
  static const std::regex openFolder(R"re(^\d+ +openat\(AT_FDCWD, "([^"]+)", [^)]*O_DIRECTORY[^)]*\) += (\d+))re");
  static const std::regex fsyncLine(R"re(^\d+ +fsync\((\d+)\) += 0)re");
  FolderCalls calls;
  std::map<std::string, std::string> openFolders;  // fd -> folder
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, mkdirLine)) {
      calls.made.push_back(m[1]);
    } else if (std::regex_search(line, m, openFolder)) {
      openFolders[m[2]] = m[1];
    } else if (std::regex_search(line, m, fsyncLine)) {
      const auto folder = openFolders.find(m[1]);
      if (folder == openFolders.end()) continue;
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
    std::vector<std::string> args = {kStrace, "-f", "-qq", "-e", "trace=mkdir,openat,fsync", "-o", log, Cli(),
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
