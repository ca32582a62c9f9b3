// The converter against the limits of its parts: bare inflating in memory, and its own file traffic.
#ifndef PAGEWISP_BENCH_THROUGHPUT_BENCH_H
#define PAGEWISP_BENCH_THROUGHPUT_BENCH_H

#include <cstdint>
#include <vector>

#include "bench/bench_options.h"
#include "bench/text_corpus.h"

struct ThroughputPoint {
  std::uint64_t textBytes = 0;
  int level = 0;
  // Medians over the runs, in MB (10^6 bytes) of text per second.
  double converter = 0;
  double bareZlib = 0;
  double bareLibdeflate = 0;  // 0 when the build has no libdeflate
  double ioCeiling = 0;
  std::vector<double> ratios;  // converter / bare zlib, per run
};

std::vector<ThroughputPoint> RunThroughput(const BenchOptions& options, const TextCorpus& corpus);

// Prints the table and, if asked, the data behind the plot.
void ReportThroughput(const std::vector<ThroughputPoint>& points, const BenchOptions& options);

#endif
