// pagewisp-cli-jobs-bench: pagewisp-cli -j 2 against -j 1 on many small books and on fewer large ones,
// whole processes, with the peak resident set of each run. scripts/bench --jobs runs it.
//   pagewisp-cli-jobs-bench CLI WORK_FOLDER [RUNS] [TEXT_FILE] [MEMORY_FOLDER]
// With MEMORY_FOLDER (a tmpfs such as /dev/shm), each folder is also run with its texts written there,
// which tells the disk's share of the time from the converter's.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "bench/book_files.h"
#include "bench/child_process.h"
#include "bench/report.h"
#include "bench/text_corpus.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

struct Timing {
  double seconds = 0;     // median
  double cpuShare = 0;    // median of (user + system time) / wall time: the cores the run really had
  long peakKiB = 0;       // largest of the runs
};

// User and system time of every child waited for so far (the launcher and the program it ran).
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Removes the texts a run wrote beside its books.
void RemoveTexts(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".txt") fs::remove(entry.path());
  }
}

// out: the -o folder, emptied before each run; empty: texts beside the books in besideFolder.
Timing TimeRuns(const std::vector<std::string>& argv, const fs::path& out, int runs, const fs::path& besideFolder = {}) {
  std::vector<double> seconds;
  std::vector<double> shares;
  long peak = 0;
  for (int run = 0; run < runs; ++run) {
    if (out.empty()) {
      RemoveTexts(besideFolder);
    } else {
      fs::remove_all(out);
    }
    const double cpuBefore = ChildrenCpuSeconds();
    const ChildRun child = RunChild(argv);
    if (child.exitCode != 0) throw std::runtime_error("pagewisp-cli failed (" + std::to_string(child.exitCode) + ")");
    seconds.push_back(child.seconds);
    shares.push_back((ChildrenCpuSeconds() - cpuBefore) / child.seconds);
    peak = std::max(peak, child.peakKiB);
  }
  return {Median(seconds), Median(shares), peak};
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when both folders hold the same names with the same bytes.
bool SameTexts(const fs::path& a, const fs::path& b) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(a)) names.push_back(entry.path().filename().string());
  std::size_t others = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(b)) ++others;
  if (others != names.size()) return false;
  for (const std::string& name : names) {
    if (!fs::exists(b / name) || ReadAll(a / name) != ReadAll(b / name)) return false;
  }
  return true;
}

double LoadAverage() {
  double load = 0;
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &load) != 1) load = 0;
    std::fclose(file);
  }
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string_view(argv[1]) == "--child-measure") {
    return MeasureChild(std::vector<std::string>(argv + 2, argv + argc));
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: pagewisp-cli-jobs-bench CLI WORK_FOLDER [RUNS] [TEXT_FILE] [MEMORY_FOLDER]\n");
    return 2;
  }
  try {
    const std::string cli = argv[1];
    const fs::path work = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const TextCorpus corpus(argc > 4 ? argv[4] : "");
    const std::string memory = argc > 5 ? argv[5] : "";
    fs::create_directories(work);

    struct Folder {
      std::string label;
      std::string path;
      double goal;
      bool beside;  // also run with each text beside its book
    };
    const std::string tiny = EnsureSmallBookFolder(work.string(), corpus, 20000, 1024);
    const std::vector<Folder> folders = {
        {"100 books of 4 MiB", EnsureBookFolder(work.string(), corpus, 100, 4 * kMiB, 6), 1.7, false},
        {"10,000 books of 8 KiB", EnsureSmallBookFolder(work.string(), corpus, 10000, 8192), 1.5, false},
        {"20,000 books of 1 KiB", tiny, 1.5, true},
    };
    Table table("pagewisp-cli -r FOLDER -o OUT -q, -j 2 against -j 1 (whole processes; seconds are medians of " +
                    std::to_string(runs) + " runs, peaks the largest)",
                {"folder", "-j 1 s", "-j 2 s", "speed-up", "goal", "-j 1 cores", "-j 2 cores", "-j 1 peak KiB",
                 "-j 2 peak KiB", "same texts", "load before"});
    std::vector<std::pair<std::string, fs::path>> outputs = {{"", work}};
    if (!memory.empty()) outputs.emplace_back(", texts in " + memory, fs::path(memory) / "pagewisp-jobs-bench");
    for (const auto& [where, outFolder] : outputs) {
      for (const Folder& folder : folders) {
        const fs::path one = outFolder / "jobs-out-1";
        const fs::path two = outFolder / "jobs-out-2";
        const double load = LoadAverage();
        const Timing serial = TimeRuns({cli, "-r", folder.path, "-o", one.string(), "-q", "-j", "1"}, one, runs);
        const Timing parallel = TimeRuns({cli, "-r", folder.path, "-o", two.string(), "-q", "-j", "2"}, two, runs);
        const double speedUp = serial.seconds / parallel.seconds;
        table.Add({folder.label + where, Fixed(serial.seconds, 3), Fixed(parallel.seconds, 3), Fixed(speedUp, 2) + "x",
                   (speedUp >= folder.goal ? "met (" : "MISSED (") + Fixed(folder.goal, 1) + "x)",
                   Fixed(serial.cpuShare, 2), Fixed(parallel.cpuShare, 2), std::to_string(serial.peakKiB),
                   std::to_string(parallel.peakKiB), SameTexts(one, two) ? "yes" : "NO", Fixed(load, 2)});
        fs::remove_all(one);
        fs::remove_all(two);
      }
    }
    // Texts beside their books: the books' own folder takes every text; with MEMORY_FOLDER the books
    // are copied there for a second run.
    for (const Folder& folder : folders) {
      if (!folder.beside) continue;
      std::vector<std::pair<std::string, fs::path>> places = {{"", fs::path(folder.path)}};
      if (!memory.empty()) {
        const fs::path copy = fs::path(memory) / "pagewisp-jobs-bench-books";
        fs::remove_all(copy);
        fs::copy(folder.path, copy);
        places.emplace_back(" in " + memory, copy);
      }
      for (const auto& [where, books] : places) {
        const double load = LoadAverage();
        const Timing serial = TimeRuns({cli, "-r", books.string(), "-q", "-j", "1"}, {}, runs, books);
        const Timing parallel = TimeRuns({cli, "-r", books.string(), "-q", "-j", "2"}, {}, runs, books);
        RemoveTexts(books);
        const double speedUp = serial.seconds / parallel.seconds;
        table.Add({folder.label + ", texts beside them" + where, Fixed(serial.seconds, 3), Fixed(parallel.seconds, 3),
                   Fixed(speedUp, 2) + "x", (speedUp >= folder.goal ? "met (" : "MISSED (") + Fixed(folder.goal, 1) + "x)",
                   Fixed(serial.cpuShare, 2), Fixed(parallel.cpuShare, 2), std::to_string(serial.peakKiB),
                   std::to_string(parallel.peakKiB), "-", Fixed(load, 2)});
      }
    }
    if (!memory.empty()) fs::remove_all(fs::path(memory) / "pagewisp-jobs-bench-books");
    if (!memory.empty()) fs::remove_all(fs::path(memory) / "pagewisp-jobs-bench");
    table.Note("Machine: " + std::to_string(std::thread::hardware_concurrency()) +
               " hardware threads; load is the 1-minute average just before each folder's runs. Cores: user and"
               " system time over wall time, the share of the machine the run was given (2.00 at most on 2 cores).");
    table.Print();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pagewisp-cli-jobs-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
