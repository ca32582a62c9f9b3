// pagewisp-bench: prints the benchmark tables; see scripts/bench and docs/PERFORMANCE.md.
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <thread>

#include "bench/bench_options.h"
#include "bench/directory_bench.h"
#ifndef PAGEWISP_BENCH_IN_PROCESS_ONLY
#include "bench/child_process.h"
#include "bench/process_bench.h"
#endif
#include "bench/throughput_bench.h"
#include "engine/converter.h"

int main(int argc, char** argv) {
#ifndef PAGEWISP_BENCH_IN_PROCESS_ONLY
  // Tested before the options are parsed, because everything from argv[2] on belongs to the
  // program being measured and ParseBenchOptions would reject it as unknown arguments.
  if (argc > 2 && std::string_view(argv[1]) == "--child-measure")
    return MeasureChild(std::vector<std::string>(argv + 2, argv + argc));
#endif
  std::optional<ChildRequest> child;
  const std::optional<BenchOptions> options = ParseBenchOptions(argc, argv, child);
  // The child request is looked at before the options: in child mode the parser returns them
  // without checking them. Leaving here also keeps the corpus and the work folder out of the
  // child, so its peak memory holds neither.
  if (child) return child->idle ? 0 : ConvertEbk2File(child->source.c_str(), child->target.c_str());
  if (!options) return 2;
  try {
    std::filesystem::create_directories(options->workFolder);
    const TextCorpus corpus(options->textFile);
    const std::time_t now = std::time(nullptr);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    // The heading goes to standard output, while errors and progress notes go to standard error,
    // so redirected tables stay clear of them.
    std::printf("# pagewisp-bench, %s, %u hardware threads, text: %s (%zu bytes of UTF-16LE, repeated as needed)\n",
                stamp, std::thread::hardware_concurrency(), corpus.Name().c_str(), corpus.Size());
    if (options->Wants("throughput")) ReportThroughput(RunThroughput(*options, corpus), *options);
#ifdef PAGEWISP_BENCH_IN_PROCESS_ONLY
    if (options->Wants("memory") || options->Wants("cli"))
      std::fprintf(stderr, "pagewisp-bench: this build measures no child processes; memory and cli are skipped\n");
#else
    if (options->Wants("memory")) RunMemoryBench(*options, corpus);
#endif
    if (options->Wants("directory")) ReportDirectory(RunDirectory(*options, corpus), *options);
#ifndef PAGEWISP_BENCH_IN_PROCESS_ONLY
    if (options->Wants("cli")) RunCliBench(*options, corpus);
#endif
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pagewisp-bench: %s\n", e.what());
    // 1 means that a benchmark threw; a bad command line has already returned 2.
    return 1;
  }
  return 0;
}
