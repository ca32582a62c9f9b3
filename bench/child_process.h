// Runs a program as a child process and reports its wall time and its own peak resident set.
#ifndef PAGEWISP_BENCH_CHILD_PROCESS_H
#define PAGEWISP_BENCH_CHILD_PROCESS_H

#include <string>
#include <vector>

struct ChildRun {
  int exitCode = -1;     // -1 when it did not exit normally
  double seconds = 0;
  long peakKiB = 0;      // the program's own maximum resident set
};

// argv[0] is the program (searched on PATH when it has no slash); its standard output and error are
// discarded. The program is started by a small launcher (this program in its --child-measure mode):
// Linux carries the peak of the process that calls exec over into the new program's figure, so the
// benchmark's own large memory must not be the one to start it.
ChildRun RunChild(const std::vector<std::string>& argv);

// The launcher's side: forks, runs argv, waits, and prints "exit seconds peakKiB" on standard output.
int MeasureChild(const std::vector<std::string>& argv);

#endif
