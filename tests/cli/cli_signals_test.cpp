// Ctrl-C, SIGTERM, SIGHUP and SIGPIPE in the middle of a run: the exit status says which, no
// temporary file stays, every text that exists is whole, and one line says how far the run got.
#include "tests/cli/cli_fixture.h"
#include "jobs/temporary_target.h"
#include "tests/cli/large_book.h"
#include "tests/cli/linked_library.h"
#ifdef __linux__
#include "tests/cli/open_gate_linux.h"
#else
// No way to hold a book back here: the tests that need one are skipped.
struct OpenGate {
  std::size_t Held() const { return 0; }
};
#endif

#ifndef _WIN32

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Waits until standsStill() (the run cannot go on while its books are held back): true then, false
// when the run ended before (reaped then) or a minute passed. The minute only guards a fault.
bool WaitUntil(pid_t pid, const std::function<bool()>& standsStill) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
    if (standsStill()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A run left to itself may end before the test looks (60 big books at -j 15 take a fraction of a
// second): only a run whose books are held back can be signalled surely while under way.
constexpr const char* kNoGate = "the books cannot be held back here (fanotify needs root on Linux)";

// Holds back every open of book but the first `allowed`, where the system lets the test do so.
void HoldBack(std::optional<OpenGate>& gate, const std::string& book, std::size_t allowed) {
#ifdef __linux__
  gate.emplace(book, allowed);
  if (!gate->Usable()) gate.reset();
#else
  (void)book;
  (void)allowed;
#endif
}

// Texts (regular files named *.txt) in folder larger than `than` bytes.
std::size_t CountTexts(const std::string& folder, std::uintmax_t than = 0) {
  std::size_t texts = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder), error)) {
    if (entry.path().extension() == ".txt" && entry.is_regular_file(error) && entry.file_size(error) > than) ++texts;
  }
  return texts;
}

class SignalTest : public CliTest {
protected:
  // Starts the CLI; its output goes to files in the test folder.
  pid_t Start(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, InDir("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {Cli()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
};

// Also: at -j 15 a text renamed into place but not yet counted made the line count one text fewer
// than were in place; and with -v the texts in place whose lines had not come out yet went unnamed.
TEST_F(SignalTest, InterruptRemovesEveryTemporaryFileAndExitsWithTheSignalsStatus) {
  // One large book named many times: each copy gets a text of its own, so the run lasts.
  const LargeBook large = LargeBookOf(4 * 1024 * 1024);
  const std::string& utf16 = large.utf16;
  const std::string book = WriteBookSpec(Join(InDir("lib"), "big.ebk"), large.recipe);

  struct Case {
    int signalNumber;
    int status;  // -1: ended by the signal itself, raised again once the files are gone
    const char* jobs;
    const char* name;
    bool verbose = false;
    // Older texts stand at every name, so the texts are written under temporary names, which the
    // interrupt removes (new names take unnamed files, which leave nothing behind anyway).
    bool replacing = false;
  };
  for (const Case& c : {Case{SIGINT, 130, "1", "SIGINT"}, Case{SIGTERM, 143, "2", "SIGTERM"},
                        Case{SIGINT, 130, "2", "SIGINT"}, Case{SIGHUP, 129, "2", "SIGHUP"},
                        Case{SIGHUP, 129, "1", "SIGHUP"}, Case{SIGPIPE, -1, "2", nullptr},
                        Case{SIGTERM, 143, "15", "SIGTERM"}, Case{SIGINT, 130, "15", "SIGINT", true},
                        Case{SIGINT, 130, "2", "SIGINT", true}, Case{SIGINT, 130, "2", "SIGINT", false, true},
                        Case{SIGTERM, 143, "15", "SIGTERM", true, true}, Case{SIGPIPE, -1, "15", nullptr, false, true}}) {
    SCOPED_TRACE(std::to_string(c.signalNumber) + " -j " + c.jobs + (c.verbose ? " -v" : "") +
                 (c.replacing ? " replacing" : ""));
    std::vector<std::string> args = {c.verbose ? "-v" : "-q", "-j", c.jobs};
    for (int i = 0; i < 60; ++i) args.push_back(book);

    // Texts go beside the book: clear the ones of the previous case.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(InDir("lib")))) {
      if (entry.path().extension() == ".txt") std::filesystem::remove(entry.path());
    }
    const std::string older = "older";
    if (c.replacing) {
      WriteBytes(Join(InDir("lib"), "big.txt"), older);
      for (int i = 2; i <= 60; ++i) WriteBytes(Join(InDir("lib"), "big (" + std::to_string(i) + ").txt"), older);
    }
    // Some texts in place first, so that the line has texts to count and -v lines to name, and a
    // text in flight for the handler to remove at every worker. Where the books can be held back, the
    // first `wanted` are let through and every other waits to be opened, with its text begun: the run
    // stands still until it is signalled. Elsewhere it is signalled once found so while stopped.
    const std::size_t jobs = std::stoul(c.jobs);
    const std::size_t wanted = std::min<std::size_t>(jobs, 6);
    std::optional<OpenGate> gate;
    HoldBack(gate, book, wanted);
    if (!gate) GTEST_SKIP() << kNoGate;
    const pid_t pid = Start(args);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil(pid, [&] { return CountTexts(InDir("lib"), older.size()) >= wanted && gate->Held() >= jobs; }))
        << "the run ended, or never stood still at the books held back";
    ASSERT_EQ(::kill(pid, c.signalNumber), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (c.status < 0) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.signalNumber);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      EXPECT_EQ(WEXITSTATUS(status), c.status);
    }

    std::vector<std::string> inPlace;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(InDir("lib")))) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".part"), std::string::npos) << "left behind: " << name;
      if (entry.path().extension() == ".txt") {
        const std::string bytes = ReadBytes(entry.path().string());
        if (c.replacing && bytes == older) continue;
        inPlace.push_back(entry.path().string());
        EXPECT_EQ(bytes, testsupport::kUtf16LeBom + utf16) << name << " is not whole";
      }
    }
    const std::size_t texts = inPlace.size();
    // -q or not, the run's last words say how far it got; a broken pipe ends it quietly.
    const std::string err = ReadBytes(InDir("stderr"));
    if (c.name == nullptr) {
      EXPECT_EQ(err, "");
      continue;
    }
    const std::string expected = "pagewisp-cli: stopped by " + std::string(c.name) + ": ";
    const std::string last = LastLine(err);
    EXPECT_EQ(last.rfind(expected, 0), 0u) << err;
    std::size_t converted = 0, underWay = 0, notTried = 0;
    ASSERT_EQ(std::sscanf(last.c_str() + expected.size(), "%zu of 60 books converted, %zu under way, %zu not tried",
                          &converted, &underWay, &notTried),
              3)
        << last;
    EXPECT_EQ(converted + underWay + notTried, 60u) << last;
    EXPECT_EQ(converted, wanted) << last;
    EXPECT_EQ(underWay, jobs) << last;
    EXPECT_LT(texts, 60u) << "the run ended before the signal came";
    EXPECT_LE(underWay, std::stoul(c.jobs)) << last;
    // Renaming a text into place and counting it are one step for the handler.
    EXPECT_EQ(texts, converted) << last;
    // With -v every text in place is named, by the run or by the handler, and no other text is.
    std::set<std::string> named;
    for (const std::string& line : Lines(err)) {
      const std::size_t arrow = line.find(" -> ");
      if (arrow != std::string::npos) named.insert(line.substr(arrow + 4));
    }
    if (c.verbose) {
      EXPECT_EQ(named, std::set<std::string>(inPlace.begin(), inPlace.end())) << err;
    } else {
      EXPECT_TRUE(named.empty()) << err;
    }
  }
}

// A run killed outright (SIGKILL: no handler runs) over many books in many folders: texts whose name
// was free were unnamed while written, so no temporary name is left behind, and every text in place
// is whole.
TEST_F(SignalTest, KilledRunLeavesNoTemporaryNameWhereTheTextsNamesWereFree) {
  const LargeBook large = LargeBookOf(2 * 1024 * 1024);
  const std::string& utf16 = large.utf16;
  const std::string book = WriteBookSpec(InDir("big.ebk"), large.recipe);
  const std::vector<std::string> folders = LinkedLibrary(InDir("lib"), book);
  ASSERT_FALSE(folders.empty()) << "the library of links could not be made";

  std::optional<OpenGate> gate;
  HoldBack(gate, book, 4);
  if (!gate) GTEST_SKIP() << kNoGate;
  const pid_t pid = Start({"-q", "-j", "4", "-r", InDir("lib")});
  ASSERT_GT(pid, 0);
  const auto inPlace = [&] {
    std::size_t texts = 0;
    for (const std::string& folder : folders) texts += CountTexts(folder);
    return texts;
  };
  ASSERT_TRUE(WaitUntil(pid, [&] { return inPlace() >= 4 && gate->Held() >= 4; }))
      << "the run ended, or never stood still at the books held back";
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before it was killed";

  std::size_t texts = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(InDir("lib")))) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(HasTemporaryNameForm(name)) << "left behind: " << entry.path();
    if (entry.path().extension() != ".txt") continue;
    ++texts;
    EXPECT_EQ(ReadBytes(entry.path().string()), testsupport::kUtf16LeBom + utf16) << name << " is not whole";
  }
  EXPECT_GE(texts, 4u);
  EXPECT_LT(texts, 60u);
}

}  // namespace

#endif
