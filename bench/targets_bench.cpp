// pagewisp-targets-bench: what comparing a run's books and texts as files costs per book, against
// comparing spellings alone. The books need not be books: only their identities are read.
//   pagewisp-targets-bench WORK_FOLDER [BOOKS] [RUNS]
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/path_rules.h"
#include "jobs/distinct_targets.h"
#include "jobs/run_targets.h"

namespace fs = std::filesystem;

namespace {

// Processor time (user and system) rather than wall time: on a machine shared with other work the
// wall time measures the others too.
template <typename Work>
double MedianMicrosecondsPerBook(std::size_t books, int runs, Work work) {
  std::vector<double> perBook;
  for (int run = 0; run < runs; ++run) {
    const std::clock_t start = std::clock();
    work();
    const double spent = static_cast<double>(std::clock() - start) * 1e6 / CLOCKS_PER_SEC;
    perBook.push_back(spent / static_cast<double>(books));
  }
  std::sort(perBook.begin(), perBook.end());
  return perBook[perBook.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pagewisp-targets-bench WORK_FOLDER [BOOKS] [RUNS]\n");
    return 2;
  }
  const fs::path work = fs::path(argv[1]) / "targets";
  const std::size_t count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 10000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  fs::remove_all(work);
  // A library of 100 folders, every tenth name taken twice, as a.ebk beside a.ebk2.
  std::vector<RunBook> beside;
  std::vector<RunBook> gathered;
  for (std::size_t i = 0; i < count; ++i) {
    const fs::path folder = work / "lib" / ("shelf" + std::to_string(i % 100));
    fs::create_directories(folder);
    const std::string name = "book" + std::to_string(i % 10 == 0 ? i + 1 : i) + (i % 10 == 0 ? ".ebk" : ".ebk2");
    const std::string path = (folder / name).string();
    std::ofstream(path) << "x";
    beside.push_back({path, MakeTextFileName(path)});
    gathered.push_back({path, (work / "out" / MakeTextFileName(name)).string()});
  }
  fs::create_directories(work / "out");

  std::printf("%zu books, median of %d runs, microseconds of processor time per book\n", count, runs);
  for (const auto& [what, books] : {std::pair{"texts beside their books", &beside},
                                    std::pair{"texts gathered into one folder", &gathered}}) {
    std::vector<std::string> wanted;
    for (const RunBook& book : *books) wanted.push_back(book.target);
    const double spelling = MedianMicrosecondsPerBook(count, runs, [&] { (void)MakeTargetsDistinct(wanted); });
    const double files = MedianMicrosecondsPerBook(count, runs, [&] {
      std::vector<RunBook> copy = *books;
      AssignTargets(copy);
    });
    std::printf("  %-32s by spelling %.2f, as files %.2f (identity checks %.2f)\n", what, spelling, files,
                files - spelling);
  }
  fs::remove_all(work);
  return 0;
}
