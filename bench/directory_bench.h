// The directory job over folders of many small books: files per second and the cost per file
// beyond inflating the books' blocks.
#ifndef PAGEWISP_BENCH_DIRECTORY_BENCH_H
#define PAGEWISP_BENCH_DIRECTORY_BENCH_H

#include <cstddef>
#include <vector>

#include "bench/bench_options.h"
#include "bench/text_corpus.h"

// Bytes of UTF-16LE text in each small book.
inline constexpr std::size_t kSmallBookText = 8192;

struct DirectoryPoint {
  std::size_t books = 0;
  // Medians over the runs, in seconds for the whole folder.
  double job = 0;       // the directory job, listing included
  double inflate = 0;   // bare uncompress of every book's blocks held in memory
  double inflateLibdeflate = 0;  // the same with libdeflate; 0 when the build has none
  double fileOps = 0;   // open, read, create, write and close per book, without inflating
};

std::vector<DirectoryPoint> RunDirectory(const BenchOptions& options, const TextCorpus& corpus);
void ReportDirectory(const std::vector<DirectoryPoint>& points, const BenchOptions& options);

#endif
