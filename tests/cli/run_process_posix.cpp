/*
 * Spawns the program with its standard streams redirected, waits for it to end, then reads its
 * output back from two files in the scratch folder. Output in files cannot fill up and block the
 * program, as a pipe would while nobody reads it. Each run truncates the same two files, so runs
 * that overlap need separate folders.
 */
#include "tests/cli/run_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/ebk2_builder.h"

extern char** environ;

namespace testsupport {

ProcessResult RunProcess(const std::vector<std::string>& args, const std::string& scratchFolder,
                         const ProcessOptions& options) {
  const std::string outPath = scratchFolder + "/stdout";
  const std::string errPath = scratchFolder + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so this closes the descriptor opened above; the file has
  // been created by then and reads back empty.
  if (options.closeStandardOutput) posix_spawn_file_actions_addclose(&actions, 1);
  if (options.closeStandardError) posix_spawn_file_actions_addclose(&actions, 2);

  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  ProcessResult result;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  int status = 0;
  // A program ended by a signal leaves exitCode at -1, yet the output it wrote before that is
  // still returned.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace testsupport
