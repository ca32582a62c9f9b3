// Benchmark books on disk, made once and kept in the work folder between runs.
#ifndef PAGEWISP_BENCH_BOOK_FILES_H
#define PAGEWISP_BENCH_BOOK_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/text_corpus.h"

// A book of textBytes bytes of text in full 64 KiB blocks (the last one shorter), packed at level.
// Made block by block, so even a 1 GiB book never sits in memory whole.
std::string EnsureBook(const std::string& folder, const TextCorpus& corpus, std::uint64_t textBytes, int level);

// The largest index the format allows: 32,767 chapter records and 32,767 small blocks.
std::string EnsureLargestIndexBook(const std::string& folder, const TextCorpus& corpus);

// count books of textBytes each, in a folder of their own (returned), for the directory job.
std::string EnsureSmallBookFolder(const std::string& folder, const TextCorpus& corpus, std::size_t count,
                                  std::size_t textBytes);

// count books of textBytes each, for whole-program comparisons.
std::string EnsureBookFolder(const std::string& folder, const TextCorpus& corpus, std::size_t count,
                             std::uint64_t textBytes, int level);

// Every block's packed stream and file position, in table order, read from a book.
struct PackedBlocks {
  std::vector<std::string> streams;
  std::vector<std::uint64_t> positions;
};
PackedBlocks LoadPackedBlocks(const std::string& bookPath);

#endif
