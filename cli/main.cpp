// pagewisp-cli: converts EBK2 books into text files from the command line.
#include <cstdio>

#include "cli/console.h"
#include "cli/run_cli.h"

int main(int argc, char** argv) {
  ConsoleOutputSetup console;
  return RunCli(argc, argv, stdout, stderr);
}
