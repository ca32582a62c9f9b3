// Whole processes: peak memory of one conversion per book size, the peak of pagewisp-cli on the
// largest index, and pagewisp-cli against a straightforward Python script.
#ifndef PAGEWISP_BENCH_PROCESS_BENCH_H
#define PAGEWISP_BENCH_PROCESS_BENCH_H

#include "bench/bench_options.h"
#include "bench/text_corpus.h"

void RunMemoryBench(const BenchOptions& options, const TextCorpus& corpus);
void RunCliBench(const BenchOptions& options, const TextCorpus& corpus);

#endif
