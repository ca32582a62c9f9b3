// The folder walk on real trees: what it reports, in which order, and that it ends and reports each file
// once whatever links the tree holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "base/path_rules.h"
#include "base/text_encoding.h"
#include "jobs/folder_walk.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using Paths = std::vector<std::string>;

// Everything a walk reports, as paths relative to the folder the test built (separators as the platform's).
struct Report {
  Paths files;
  Paths others;
  std::vector<std::pair<std::string, int>> unlistable;
  bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Report& report) {
  out << "files:";
  for (const auto& path : report.files) out << " " << path;
  out << "; others:";
  for (const auto& path : report.others) out << " " << path;
  out << "; unlistable:";
  for (const auto& [path, error] : report.unlistable) out << " " << path << "(" << error << ")";
  return out;
}

class Recorder : public WalkObserver {
public:
  explicit Recorder(std::string base) : base_(std::move(base)) {}
  void OnFile(const std::string& path) override { report.files.push_back(Relative(path)); }
  void OnOtherEntry(const std::string& path) override { report.others.push_back(Relative(path)); }
  void OnUnlistableFolder(const std::string& folder, int error) override {
    report.unlistable.emplace_back(Relative(folder), error);
  }
  Report report;

private:
  std::string Relative(const std::string& path) const {
    return path.compare(0, base_.size() + 1, base_ + nativefiles::kSeparator) == 0 ? path.substr(base_.size() + 1) : path;
  }
  std::string base_;
};

// A tree described by relative paths with '/' and built below a temporary folder.
class WalkTest : public ::testing::Test {
protected:
  std::string At(std::string_view relative) const {
    std::string path = dir_.path();
    std::string name;
    for (char c : relative) {
      if (c == '/') {
        path = JoinPath(path, name);
        name.clear();
      } else {
        name += c;
      }
    }
    return name.empty() ? path : JoinPath(path, name);
  }
  // The relative path as the walk reports it.
  static std::string Native(std::string relative) {
    std::replace(relative.begin(), relative.end(), '/', nativefiles::kSeparator);
    return relative;
  }
  static Paths Native(Paths relatives) {
    for (std::string& path : relatives) path = Native(path);
    return relatives;
  }

  void Folders(std::initializer_list<std::string_view> paths) const {
    for (std::string_view path : paths) nativefiles::MakeFolder(At(path));
  }
  void Files(std::initializer_list<std::string_view> paths) const {
    for (std::string_view path : paths) nativefiles::Write(At(path), "x");
  }

  Report Walk(std::string_view top, WalkOptions options) const {
    Recorder recorder(dir_.path());
    WalkFolder(At(top), options, recorder);
    return recorder.report;
  }

  testsupport::TempDir dir_;
};

constexpr WalkOptions kSortedFollowing{true, true, {}};
constexpr WalkOptions kSortedNotFollowing{true, false, {}};

// Bytes from 0x80 up sort after ASCII (a signed char comparison would put them first), and a subfolder's
// entries come where the subfolder stands.
TEST_F(WalkTest, SortedWalkOrdersNamesBytewiseDepthFirst) {
  if (!nativefiles::CodePageSpellsChinese()) GTEST_SKIP() << "the process's code page has no Chinese";
  const std::string chinese = Utf8ToAnsi("书库");
  const std::string slash = Utf8ToAnsi("淺");  // ends in 0x5C in code page 936
  Folders({"top", "top/m", "top/m/n"});
  nativefiles::MakeFolder(At("top/" + slash));
  Files({"top/b", "top/A", "top/z", "top/m/n/deep", "top/m/a"});
  nativefiles::Write(At("top/" + chinese), "x");
  nativefiles::Write(At("top/" + slash + "/in"), "x");

  Paths expected = {"top/A", "top/b", "top/m/a", "top/m/n/deep", "top/z"};
  const bool slashFirst = slash < chinese;
  expected.push_back(slashFirst ? "top/" + slash + "/in" : "top/" + chinese);
  expected.push_back(slashFirst ? "top/" + chinese : "top/" + slash + "/in");
  EXPECT_EQ(Walk("top", kSortedFollowing), (Report{Native(expected), {}, {}}));
}

// Unsorted, the platform's order within a folder; still every file once and depth-first.
TEST_F(WalkTest, PlatformOrderListsEveryFileOnce) {
  Folders({"top", "top/sub", "top/empty"});
  Files({"top/a", "top/sub/b", "top/sub/c"});
  Report report = Walk("top", WalkOptions{false, true, {}});
  const auto sub = std::find(report.files.begin(), report.files.end(), Native("top/sub/b"));
  ASSERT_NE(sub, report.files.end());
  EXPECT_TRUE(sub + 1 != report.files.end() && *(sub + 1) == Native("top/sub/c")) << "subfolder's files apart";
  std::sort(report.files.begin(), report.files.end());
  EXPECT_EQ(report, (Report{Native({"top/a", "top/sub/b", "top/sub/c"}), {}, {}}));
}

TEST_F(WalkTest, TopFolderThatCannotBeListedIsReported) {
  Files({"file"});
  const Report vanished = Walk("vanished", kSortedFollowing);
  ASSERT_EQ(vanished.unlistable.size(), 1u);
  EXPECT_EQ(vanished.unlistable[0].first, "vanished");
  const Report file = Walk("file", kSortedFollowing);
  ASSERT_EQ(file.unlistable.size(), 1u);
#ifdef _WIN32
  EXPECT_NE(vanished.unlistable[0].second, 0);
  EXPECT_NE(file.unlistable[0].second, 0);
#else
  EXPECT_EQ(vanished.unlistable[0].second, ENOENT);
  EXPECT_EQ(file.unlistable[0].second, ENOTDIR);
#endif
  EXPECT_TRUE(vanished.files.empty() && file.files.empty());
}

TEST_F(WalkTest, EmptyFolderTextListsNothing) {
  Recorder recorder(dir_.path());
  WalkFolder("", kSortedFollowing, recorder);
  EXPECT_EQ(recorder.report, Report{});
}

#ifdef _WIN32

// A folder link back up the tree, where the system lets a test make one (Windows 10 in developer mode,
// or as administrator); Wine and older systems skip.
TEST_F(WalkTest, FolderLinkLoopEndsAndIsNotEnteredWithoutFollowing) {
  Folders({"top", "top/sub"});
  Files({"top/a", "top/sub/b"});
  const DWORD flags = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  const bool made = CreateSymbolicLinkA(At("top/sub/up").c_str(), At("top").c_str(), flags) != FALSE;
  const DWORD attributes = GetFileAttributesA(At("top/sub/up").c_str());
  if (!made || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    GTEST_SKIP() << "this system makes no folder links for the test";
  EXPECT_EQ(Walk("top", kSortedFollowing), (Report{Native(Paths{"top/a", "top/sub/b"}), {}, {}}));
  EXPECT_EQ(Walk("top", kSortedNotFollowing), (Report{Native(Paths{"top/a", "top/sub/b"}), {Native("top/sub/up")}, {}}));
  RemoveDirectoryA(At("top/sub/up").c_str());
}

#else

void Link(const std::string& target, const std::string& link) {
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
}

struct LinkCase {
  const char* what;
  WalkOptions options;
  Report expected;
};

// One tree holding every kind of link, walked with and without following links to folders:
//   top/a, top/sub/b, top/sub/up -> top (a loop), top/sub/root -> tree (a separate tree: a stand-in for
//   "/"), top/sub/parent -> the folder holding top and tree, top/dangling -> nowhere, top/file -> top/a,
//   top/null -> /dev/null, top/fifo (a FIFO; opening it would block the test).
TEST_F(WalkTest, LinksEndAndCountAsWhatTheyLeadTo) {
  Folders({"top", "top/sub", "tree"});
  Files({"top/a", "top/sub/b", "tree/c"});
  Link(At("top"), At("top/sub/up"));
  Link(At("tree"), At("top/sub/root"));
  Link(dir_.path(), At("top/sub/parent"));
  Link(At("nowhere"), At("top/dangling"));
  Link(At("top/a"), At("top/file"));
  Link("/dev/null", At("top/null"));
  ASSERT_EQ(mkfifo(At("top/fifo").c_str(), 0600), 0);

  const std::vector<LinkCase> cases = {
      // Followed: tree is met first through top/sub/parent (sorted before root), and then not again;
      // top itself is never listed twice, neither through up nor through parent/top.
      {"following", kSortedFollowing,
       {{"top/a", "top/dangling", "top/file", "top/sub/b", "top/sub/parent/tree/c"}, {"top/fifo", "top/null"}, {}}},
      {"not following", kSortedNotFollowing,
       {{"top/a", "top/dangling", "top/file", "top/sub/b"},
        {"top/fifo", "top/null", "top/sub/parent", "top/sub/root", "top/sub/up"},
        {}}},
  };
  for (const LinkCase& c : cases) {
    // A walk that opened the FIFO would wait for a writer for ever: give it one after a while, so the
    // fault shows as a failure rather than a hung run.
    auto walk = std::async(std::launch::async, [&] { return Walk("top", c.options); });
    if (walk.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << c.what << ": the walk waits on the FIFO";
      const int fd = open(At("top/fifo").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
    EXPECT_EQ(walk.get(), c.expected) << c.what;
  }
}

// Ten levels, each holding a file and two links to the next level: 2^10 paths lead to the last file, and
// the walk must still list each folder once and report each file once.
std::string LevelName(int level) {
  std::string name = "d";
  name += std::to_string(level);
  return name;
}

TEST_F(WalkTest, DiamondOfLinksReportsEachFileOnce) {
  constexpr int kLevels = 10;
  Paths expected;
  for (int level = 0; level <= kLevels; ++level) {
    nativefiles::MakeFolder(At(LevelName(level)));
    nativefiles::Write(At(LevelName(level) + "/f"), "x");
  }
  std::string path = "d0";
  for (int level = 0; level < kLevels; ++level) {
    const std::string next = At(LevelName(level + 1));
    Link(next, At(LevelName(level) + "/l1"));
    Link(next, At(LevelName(level) + "/l2"));
    expected.push_back(path + "/f");
    path += "/l1";
  }
  expected.push_back(path + "/f");
  EXPECT_EQ(Walk("d0", kSortedFollowing), (Report{expected, {}, {}}));
  EXPECT_EQ(Walk("d0", kSortedNotFollowing), (Report{{"d0/f"}, {"d0/l1", "d0/l2"}, {}}));
}

// Folders below the path length limit cannot be listed: reported with ENAMETOOLONG, the rest still walked.
TEST_F(WalkTest, FolderWithTooLongAPathIsReportedAndPassedOver) {
  Folders({"top"});
  Files({"top/a"});
  const std::string longName(250, 'n');
  std::string relative = "top";
  // mkdirat reaches any depth from an open folder, though no path from the top can name the last ones.
  // The folders stay open so that they can be removed the same way (by path they could not be).
  std::vector<int> chain{open(At("top").c_str(), O_RDONLY | O_DIRECTORY)};
  std::string tooLong;
  while (chain.back() >= 0 && relative.size() + dir_.path().size() < 4200) {
    if (mkdirat(chain.back(), longName.c_str(), 0755) != 0) break;
    chain.push_back(openat(chain.back(), longName.c_str(), O_RDONLY | O_DIRECTORY));
    relative += "/" + longName;
    if (tooLong.empty() && relative.size() + dir_.path().size() + 1 >= 4096) tooLong = relative;
  }
  const bool built = chain.back() >= 0 && !tooLong.empty();

  const Report report = Walk("top", kSortedFollowing);

  for (std::size_t i = chain.size(); i-- > 0;) {
    if (i + 1 < chain.size()) unlinkat(chain[i], longName.c_str(), AT_REMOVEDIR);
    if (chain[i] >= 0) close(chain[i]);
  }
  ASSERT_TRUE(built);
  EXPECT_EQ(report.files, Paths{"top/a"});
  ASSERT_EQ(report.unlistable.size(), 1u);
  EXPECT_EQ(report.unlistable[0], std::make_pair(tooLong, ENAMETOOLONG));
}

// A folder without read permission. Root reads every folder, so as root the walk runs in a child that
// has become the unprivileged user nobody.
TEST_F(WalkTest, FolderWithoutPermissionIsReportedAndPassedOver) {
  Folders({"top", "top/locked", "top/open"});
  Files({"top/a", "top/locked/secret", "top/open/b"});
  ASSERT_EQ(chmod(At("top/locked").c_str(), 0), 0);
  const Report expected{{"top/a", "top/open/b"}, {}, {{"top/locked", EACCES}}};

  if (geteuid() != 0) {
    EXPECT_EQ(Walk("top", kSortedFollowing), expected);
  } else {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      const uid_t nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0)
        _exit(2);
      const Report report = Walk("top", kSortedFollowing);
      const char verdict = report == expected ? 'y' : 'n';
      (void)!write(pipeEnds[1], &verdict, 1);
      _exit(0);
    }
    close(pipeEnds[1]);
    char verdict = '?';
    const ssize_t got = read(pipeEnds[0], &verdict, 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become user nobody";
    EXPECT_EQ(got, 1);
    EXPECT_EQ(verdict, 'y') << "as nobody the walk reported otherwise than " << expected;
  }
  chmod(At("top/locked").c_str(), 0755);
}

#endif

}  // namespace
