// What one run of pagewisp-bench measures, from its command line.
#ifndef PAGEWISP_BENCH_BENCH_OPTIONS_H
#define PAGEWISP_BENCH_BENCH_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BenchOptions {
  std::string workFolder;                 // books are made and kept here; scratch output goes here too
  std::string textFile;                   // UTF-8 text to make books of; empty: generated Chinese text
  std::vector<std::uint64_t> bookSizes;   // bytes of UTF-16LE text per book
  std::vector<int> levels;                // compression levels of the books
  std::vector<std::size_t> folderCounts;  // small books per folder for the directory job
  int runs = 3;
  std::vector<std::string> sections;      // throughput, memory, directory, cli
  std::string cliPath;
  std::string pythonConverter;
  std::string plotData;                   // where to write throughput against size, for the plot

  bool Wants(const std::string& section) const;
};

// Child modes: the process re-runs itself so that its peak memory is one conversion's alone.
struct ChildRequest {
  bool idle = false;
  std::string source;
  std::string target;
};

// Parses argv; on a usage error prints it and returns nullopt. A child request is returned through child.
std::optional<BenchOptions> ParseBenchOptions(int argc, char** argv, std::optional<ChildRequest>& child);

#endif
