// pagewisp-cli: converts EBK2 books into text files from the command line.
#include <cstdio>

#include "base/temporary_file.h"
#include "cli/console.h"
#include "cli/run_cli.h"
#include "cli/standard_streams.h"

int main(int argc, char** argv) {
  // Before any file is opened: none may take the number of a closed standard stream.
  const StandardStreamsAtStart streams = SecureStandardStreams();
  if (!streams.usable) {
    std::fputs("pagewisp-cli: a standard stream is closed, and /dev/null cannot be opened in its place\n", stderr);
    return kExitFailed;
  }
  // Before any thread starts, as reading it may set it for a moment.
  temporary_file::ReadUmask();
  ConsoleOutputSetup console;
  return RunCli(argc, argv, stdout, stderr, streams.outputWasClosed);
}
