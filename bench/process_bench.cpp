/*
 * Measures whole programs from outside: the figures come from child processes started by RunChild,
 * with peak memory or seconds reduced to a median over the runs. RunMemoryBench starts this same
 * executable in a child mode for each book size, so one book's memory cannot add to the next one's
 * peak. RunCliBench measures pagewisp-cli in the same way, then times it against the Python script
 * over two folders. Outputs go to options.workFolder and are removed once they have been measured.
 */
#include "bench/process_bench.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/book_files.h"
#include "bench/child_process.h"
#include "bench/directory_bench.h"
#include "bench/report.h"
#include "tests/support/ebk2_builder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Whole units only, since the division drops the remainder: 1536 MiB reads as 1 GiB.
std::string SizeName(std::uint64_t bytes) {
  return bytes >= 1024 * kMiB ? std::to_string(bytes / (1024 * kMiB)) + " GiB" : std::to_string(bytes / kMiB) + " MiB";
}

// Median peak over the runs; a run that fails stops the benchmark.
long PeakOf(const std::vector<std::string>& argv, int runs) {
  std::vector<double> peaks;
  for (int r = 0; r < runs; ++r) {
    const ChildRun run = RunChild(argv);
    if (run.exitCode != 0) throw std::runtime_error(argv[0] + " failed with " + std::to_string(run.exitCode));
    peaks.push_back(static_cast<double>(run.peakKiB));
  }
  // The cast drops the half that an even number of runs can give: 5000 and 5001 KiB give 5000.
  return static_cast<long>(Median(peaks));
}

// out must be the folder that argv writes to, because it is deleted and made anew before every
// run. That work lies outside the child's time, and the files of the last run stay behind for
// SameFiles to read.
double SecondsOf(const std::vector<std::string>& argv, const fs::path& out, int runs) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    fs::remove_all(out);
    fs::create_directories(out);
    const ChildRun run = RunChild(argv);
    if (run.exitCode != 0) throw std::runtime_error(argv[0] + " failed with " + std::to_string(run.exitCode));
    times.push_back(run.seconds);
  }
  return Median(times);
}

// Walks a and looks each entry up in b by file name, comparing whole contents in memory. An empty
// a gives false, so two programs that both wrote nothing are not reported as having the same
// output.
bool SameFiles(const fs::path& a, const fs::path& b) {
  std::size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(a)) {
    const fs::path other = b / entry.path().filename();
    if (!fs::exists(other) || testsupport::ReadFile(entry.path().string()) != testsupport::ReadFile(other.string()))
      return false;
    ++compared;
  }
  return compared > 0;
}

}  // namespace

// Needs at least one level and one book size: front() and the dereferenced max_element and
// min_element have nothing to give on empty lists.
void RunMemoryBench(const BenchOptions& options, const TextCorpus& corpus) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string target = (fs::path(options.workFolder) / "memory-target.txt").string();
  const long idle = PeakOf({self, "--child-idle"}, options.runs);
  Table table("Peak resident set of one conversion (a child process per book; KiB; level " +
                  std::to_string(options.levels.front()) + ")",
              {"book", "peak KiB", "above an idle process KiB", "above the smallest book KiB"});
  std::vector<long> peaks;
  for (std::uint64_t size : options.bookSizes) {
    const std::string book = EnsureBook(options.workFolder, corpus, size, options.levels.front());
    peaks.push_back(PeakOf({self, "--child-convert", book, target}, options.runs));
    // The last column subtracts the first peak, so it is the smallest book's only when bookSizes
    // starts with the smallest size. With peaks of 5000, 5100 and 5400 it shows 0, 100 and 400,
    // and the spread below is 400, within the goal.
    table.Add({SizeName(size), std::to_string(peaks.back()), std::to_string(peaks.back() - idle),
               std::to_string(peaks.back() - peaks.front())});
  }
  fs::remove(target);
  const long spread = *std::max_element(peaks.begin(), peaks.end()) - *std::min_element(peaks.begin(), peaks.end());
  table.Note("idle: the same program starting and ending without converting, " + std::to_string(idle) + " KiB.");
  table.Note("Goal: the same peak for every size within 512 KiB; spread here " + std::to_string(spread) + " KiB (" +
             (spread <= 512 ? "met" : "MISSED") + ").");
  table.Print();
}

void RunCliBench(const BenchOptions& options, const TextCorpus& corpus) {
  if (options.cliPath.empty() || !fs::exists(options.cliPath)) {
    std::printf("\n(pagewisp-cli not found: the command-line comparisons are skipped)\n");
    return;
  }
  const fs::path work(options.workFolder);

  const std::string largest = EnsureLargestIndexBook(options.workFolder, corpus);
  const std::string largestText = (work / "largest-index.txt").string();
  const long cliPeak = PeakOf({options.cliPath, largest, "-o", largestText, "-q"}, options.runs);
  const long converterPeak = PeakOf({fs::read_symlink("/proc/self/exe").string(), "--child-convert", largest, largestText}, options.runs);
  const long cliIdle = PeakOf({options.cliPath, "--version"}, options.runs);
  fs::remove(largestText);
  Table peak("Whole-process peak on the largest index (32,767 chapters and 32,767 blocks of 256 bytes)",
             {"process", "peak KiB"});
  peak.Add({"pagewisp-cli BOOK -o TEXT -q", std::to_string(cliPeak)});
  peak.Add({"pagewisp-cli --version (no conversion)", std::to_string(cliIdle)});
  peak.Add({"pagewisp-bench converting in a child", std::to_string(converterPeak)});
  peak.Note(std::string("Goal: pagewisp-cli at most 8 MiB (8192 KiB): ") + (cliPeak <= 8192 ? "met." : "MISSED."));
  peak.Print();

  if (options.pythonConverter.empty() || !fs::exists(options.pythonConverter)) {
    std::printf("\n(the Python converter script was not found: that comparison is skipped)\n");
    return;
  }
  struct Folder {
    std::string label;
    std::string path;
  };
  // Asked for only after both early returns, so a missing program or script costs no work on these
  // folders.
  const std::vector<Folder> folders = {
      {"8 books of 4 MiB", EnsureBookFolder(options.workFolder, corpus, 8, 4 * kMiB, 6)},
      {"1,000 books of 8 KiB", EnsureSmallBookFolder(options.workFolder, corpus, 1000, kSmallBookText)},
  };
  Table table("pagewisp-cli against a straightforward Python script with zlib (whole processes; seconds, medians of " +
                  std::to_string(options.runs) + " runs)",
              {"folder", "pagewisp-cli s", "python3 script s", "python / pagewisp-cli", "same output"});
  const fs::path cliOut = work / "cli-out";
  const fs::path pyOut = work / "python-out";
  for (const auto& folder : folders) {
    const double cli = SecondsOf({options.cliPath, "-r", folder.path, "-o", cliOut.string(), "-q"}, cliOut, options.runs);
    const double py = SecondsOf({"python3", options.pythonConverter, folder.path, pyOut.string()}, pyOut, options.runs);
    // A ratio above 1 means pagewisp-cli took less time: 3.0 s against 0.5 s gives 6.00. SameFiles
    // reads what the last run of each program left.
    table.Add({folder.label, Fixed(cli, 3), Fixed(py, 3), Fixed(py / cli, 2), SameFiles(cliOut, pyOut) ? "yes" : "NO"});
  }
  fs::remove_all(cliOut);
  fs::remove_all(pyOut);
  table.Note("The script reads each book whole, inflates the index and every block with zlib.decompress, writes FF FE and the blocks.");
  table.Print();
}
