// A book rewritten in place while it is read: its text might mix both versions, so the book fails
// ("the book changed while it was read") and leaves no text, an older one untouched. The program is
// held at a known point of its reading, never raced: by a pipe the test does not drain, or by
// stopping it at a read of the book.
#include "tests/cli/cli_fixture.h"

#include <filesystem>
#include <functional>

#ifdef _WIN32
#include <windows.h>
#else

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__linux__) && defined(__x86_64__)
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#endif

#ifndef _WIN32
extern char** environ;
#endif

namespace {

class ChangedBookTest : public CliTest {
protected:
  // Far more text than a pipe holds, in many blocks, so the reading is far from done at the change.
  static std::string LongBook() {
    std::string text;
    while (text.size() < 4 * 1024 * 1024) text += testsupport::SampleChineseText();
    testsupport::BookSpec recipe;
    recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(text));
    return testsupport::BuildBook(recipe);
  }

  // The same book written again over itself, longer, so its size tells the change.
  static void RewriteInPlace(const std::string& book, const std::string& bytes) {
    std::FILE* inPlace = std::fopen(book.c_str(), "r+b");
    ASSERT_NE(inPlace, nullptr);
    const std::string longer = bytes + "rewritten";
    EXPECT_EQ(std::fwrite(longer.data(), 1, longer.size(), inPlace), longer.size());
    std::fclose(inPlace);
  }

  static std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
  }
};

#ifdef _WIN32

// The same under the Win32 file layer: the book is shared for writing while it is read, and its size
// and time come from GetFileInformationByHandle.
TEST_F(ChangedBookTest, BookRewrittenWhileItsTextGoesToStandardOutputFails) {
  const std::string bytes = LongBook();
  const std::string book = InDir("b.ebk2");
  WriteBytes(book, bytes);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 4096));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE err = CreateFileA(InDir("stderr").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  std::string commandLine = "\"";
  commandLine.append(Cli()).append("\" \"").append(book).append("\" -o -");
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writeEnd;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(Cli().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  CloseHandle(writeEnd);
  CloseHandle(err);
  ASSERT_TRUE(started);

  char first = 0;
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(readEnd, &first, 1, &got, nullptr) && got == 1);
  RewriteInPlace(book, bytes);
  char rest[65536];
  while (ReadFile(readEnd, rest, sizeof rest, &got, nullptr) && got > 0) {
  }
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);

  EXPECT_EQ(exitCode, 1u);
  std::string errText;
  for (const char c : ReadBytes(InDir("stderr"))) {
    if (c != '\r') errText += c;
  }
  EXPECT_EQ(FirstLine(errText), "pagewisp-cli: " + book + ": the book changed while it was read") << errText;
  EXPECT_EQ(LastLine(errText), "0 converted, 0 skipped, 1 failed");
}

#else

TEST_F(ChangedBookTest, BookRewrittenWhileItsTextGoesToStandardOutputFails) {
  const std::string bytes = LongBook();
  const std::string book = InDir("b.ebk2");
  WriteBytes(book, bytes);

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, InDir("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args = {Cli(), book, "-o", "-"};
  std::vector<char*> argv = Argv(args);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  ASSERT_EQ(spawned, 0);

  // The first byte of text comes after the book was opened and its size and time taken; the rest of
  // the book is read only once the pipe is drained.
  char first = 0;
  ASSERT_EQ(::read(pipeEnds[0], &first, 1), 1);
  RewriteInPlace(book, bytes);
  char rest[65536];
  while (::read(pipeEnds[0], rest, sizeof rest) > 0) {
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadBytes(InDir("stderr"));
  EXPECT_EQ(FirstLine(err), "pagewisp-cli: " + book + ": the book changed while it was read") << err;
  EXPECT_EQ(LastLine(err), "0 converted, 0 skipped, 1 failed");
}

#if defined(__linux__) && defined(__x86_64__)

// Runs args (books converted on the calling thread: -j 1) under ptrace and calls change once, as the
// program returns from its first read of book: it has the book's first bytes (a small book's all of
// them, header, index and blocks alike), and more reads may follow or none. Returns the exit status,
// or -1.
int RunChangingAfterFirstRead(std::vector<char*> argv, const std::string& book, const std::string& errPath,
                              const std::function<void()>& change, bool& changed) {
  const std::string real = std::filesystem::canonical(book).string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open("/dev/null", O_WRONLY), 1);
    ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;  // stopped at its exec
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool inCall = false;
  bool readingBook = false;  // the call under way reads the book
  int signal = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, pid, nullptr, signal) != 0) return -1;
    signal = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (!WIFSTOPPED(status)) return -1;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);  // a signal of its own: delivered
      continue;
    }
    inCall = !inCall;  // the stops at a call's entry and at its exit alternate
    if (inCall) {
      user_regs_struct registers{};
      ::ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
      if (registers.orig_rax != SYS_read && registers.orig_rax != SYS_pread64) continue;
      std::error_code error;
      const auto opened = std::filesystem::read_symlink(
          "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(registers.rdi), error);
      readingBook = !error && opened.string() == real;
      continue;
    }
    if (!readingBook) continue;
    change();
    changed = true;
    // Let go, so the program ends as it would untraced (LeakSanitizer will not run under a tracer).
    if (::ptrace(PTRACE_DETACH, pid, nullptr, nullptr) != 0) return -1;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
}

TEST_F(ChangedBookTest, BookRewrittenWhileItIsReadLeavesNoTextAndAnOlderOneUntouched) {
  const std::string bytes = LongBook();
  const std::string book = InDir("b.ebk2");
  const std::string text = InDir("b.txt");
  const std::string older = Utf16Text("an older text");
  for (const char* option : {"--encoding=utf-16le", "--encoding=utf-8", "--salvage", "--sync"}) {
    SCOPED_TRACE(option);
    WriteBytes(book, bytes);
    WriteBytes(text, older);
    std::vector<std::string> args = {Cli(), book, "-j", "1", option};
    bool changed = false;

    const int exitCode = RunChangingAfterFirstRead(Argv(args), book, InDir("stderr"),
                                                [&] { RewriteInPlace(book, bytes); }, changed);

    ASSERT_TRUE(changed) << "the book was never read on the traced thread";
    EXPECT_EQ(exitCode, 1);
    const std::string err = ReadBytes(InDir("stderr"));
    EXPECT_EQ(FirstLine(err), "pagewisp-cli: " + book + ": the book changed while it was read") << err;
    EXPECT_EQ(LastLine(err), "0 converted, 0 skipped, 1 failed");
    EXPECT_EQ(ReadBytes(text), older);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
  }
}

#endif  // __linux__ && __x86_64__

#endif  // _WIN32

}  // namespace
