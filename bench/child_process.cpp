/*
 * Measures a program through two processes. RunChild starts this same executable again as a
 * launcher with its standard output on a pipe; there MeasureChild forks, runs the program and
 * prints one line of figures, which RunChild reads to the end and parses.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace {

// The pointers refer to the strings in argv, which must outlive the result unchanged. The closing
// null is how exec finds the end of the list.
std::vector<char*> Arguments(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv) {
  std::vector<std::string> launcher = {std::filesystem::read_symlink("/proc/self/exe").string(), "--child-measure"};
  launcher.insert(launcher.end(), argv.begin(), argv.end());
  std::vector<char*> args = Arguments(launcher);

  int pipe_[2];
  if (pipe(pipe_) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go, or the read loop below would never see the end
  // of the pipe.
  close(pipe_[1]);
  if (spawned != 0) {
    close(pipe_[0]);
    throw std::runtime_error("cannot start the launcher for " + argv[0]);
  }
  std::string report;
  char chunk[256];
  for (ssize_t n; (n = read(pipe_[0], chunk, sizeof chunk)) > 0;) report.append(chunk, static_cast<std::size_t>(n));
  close(pipe_[0]);
  int status = 0;
  waitpid(pid, &status, 0);

  ChildRun run;
  // A launcher that fails before printing leaves fewer than three fields, which is reported as a
  // failed run.
  if (std::sscanf(report.c_str(), "%d %lf %ld", &run.exitCode, &run.seconds, &run.peakKiB) != 3)
    throw std::runtime_error("cannot run " + argv[0]);
  return run;
}

int MeasureChild(const std::vector<std::string>& argv) {
  std::vector<char*> args = Arguments(argv);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    // Keeps the program's own output out of the pipe, where it would mix with the report.
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the flushing of stdio buffers copied from the
    // parent, and the caller sees exit code 127.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, and Linux counts ru_maxrss in KiB.
  if (wait4(pid, &status, 0, &usage) != pid) return 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d %.6f %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds, usage.ru_maxrss);
  return 0;
}
