/*
 * Times the directory job over folders of small books and sets it against the bare costs beneath
 * it, inflating alone and file traffic alone. For each folder size RunDirectory makes sure the
 * books exist, loads their packed blocks into memory and takes the four measurements in turn
 * within every run, so that a slow spell of the machine tends to touch them alike. Job and FileOps
 * share one output folder and empty it before their stopwatches start. ReportDirectory turns the
 * medians into microseconds per book. A book that fails to convert, copy or inflate makes
 * RunDirectory throw.
 */
#include "bench/directory_bench.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#ifdef PAGEWISP_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "base/path_rules.h"
#include "bench/book_files.h"
#include "bench/report.h"
#include "jobs/book_run.h"
#include "jobs/desktop_job.h"
#include "jobs/book_selection.h"
#include "jobs/directory_job.h"

namespace fs = std::filesystem;

namespace {

// unique_ptr calls its deleter for non-null pointers only, so a failed fopen can sit in a File and
// be tested afterwards.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The desktop's run without its window: counts the messages it would show.
class CountingSink : public RunObserver {
public:
  void Delivered(std::size_t index, const RunBook&, const BookOutcome& outcome) override {
    if (const std::string* message = job.MessageAfter(index, outcome)) {
      last = *message;
      ++count;
    }
  }
  // Assigned after the sink is built, because listing the books already needs the sink as its
  // observer.
  DesktopJob job;
  int count = 0;
  std::string last;
};

void FreshFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

double Job(const std::string& books, const fs::path& out) {
  FreshFolder(out);
  CountingSink sink;
  Stopwatch watch;
  sink.job = DirectoryJob(ListFilesBelow(books, sink).files, out.string());
  const int rc = BookRun(DesktopRunOptions(), sink).Run(sink.job.books).firstFailure;
  const double seconds = watch.Seconds();
  // A run with a failure or a message to show did other work than a full one, so its time is
  // discarded.
  if (rc != 0 || sink.count != 0) throw std::runtime_error("the directory job failed: " + sink.last);
  return seconds;
}

// What every conversion must do with files at the least, done by hand: the floor under the job.
double FileOps(const std::vector<std::string>& books, const fs::path& out) {
  FreshFolder(out);
  std::string buffer(65536, '\0');
  // 8192 + 2 = 8194 bytes for each text, filled before the watch starts so that only file work is
  // timed.
  const std::string text(kSmallBookText + 2, 'x');
  Stopwatch watch;
  for (const std::string& book : books) {
    // Both files close at the end of each pass, inside the timed loop, so flushing and closing
    // count.
    File in(std::fopen(book.c_str(), "rb"));
    const std::string target = JoinPath(out.string(), MakeTextFileName(FileNameOf(book)));
    File written(std::fopen(target.c_str(), "wb"));
    if (!in || !written) throw std::runtime_error("cannot open " + book);
    if (std::fread(buffer.data(), 1, buffer.size(), in.get()) == 0 ||
        std::fwrite(text.data(), 1, text.size(), written.get()) != text.size())
      throw std::runtime_error("cannot copy " + book);
  }
  return watch.Seconds();
}

double Inflate(const std::vector<PackedBlocks>& books) {
  std::string text(65536, '\0');
  Stopwatch watch;
  for (const auto& book : books)
    for (const std::string& stream : book.streams) {
      // uncompress reads the buffer's size from length and overwrites it with the bytes produced,
      // so it is set anew for every stream; otherwise a longer text after a short one would be
      // refused.
      uLongf length = static_cast<uLongf>(text.size());
      if (uncompress(reinterpret_cast<Bytef*>(text.data()), &length, reinterpret_cast<const Bytef*>(stream.data()),
                     static_cast<uLong>(stream.size())) != Z_OK)
        throw std::runtime_error("a small book does not inflate");
    }
  return watch.Seconds();
}

double InflateLibdeflate(const std::vector<PackedBlocks>& books) {
#ifdef PAGEWISP_BENCH_LIBDEFLATE
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  std::string text(65536, '\0');
  Stopwatch watch;
  for (const auto& book : books)
    for (const std::string& stream : book.streams) {
      // Handing over length lets a stream fill less than the 64 KiB buffer; given a null pointer
      // instead, libdeflate insists on an exactly full one.
      std::size_t length = 0;
      if (libdeflate_zlib_decompress(inflater.get(), stream.data(), stream.size(), text.data(), text.size(), &length) !=
          LIBDEFLATE_SUCCESS)
        throw std::runtime_error("a small book does not inflate");
    }
  return watch.Seconds();
#else
  (void)books;
  // ReportDirectory takes 0 to mean that there is no libdeflate figure: it prints "-" and
  // subtracts zlib's time instead.
  return 0;
#endif
}

}  // namespace

std::vector<DirectoryPoint> RunDirectory(const BenchOptions& options, const TextCorpus& corpus) {
  std::vector<DirectoryPoint> points;
  const fs::path out = fs::path(options.workFolder) / "directory-out";
  for (std::size_t count : options.folderCounts) {
    const std::string books = EnsureSmallBookFolder(options.workFolder, corpus, count, kSmallBookText);
    RunObserver nobody;
    const std::vector<std::string> listed = ListFilesBelow(books, nobody).files;
    std::vector<PackedBlocks> packed;
    for (const auto& book : listed) packed.push_back(LoadPackedBlocks(book));
    std::vector<double> job, inflate, inflateLd, fileOps;
    for (int run = 0; run < options.runs; ++run) {
      job.push_back(Job(books, out));
      fileOps.push_back(FileOps(listed, out));
      inflate.push_back(Inflate(packed));
      inflateLd.push_back(InflateLibdeflate(packed));
    }
    fs::remove_all(out);
    points.push_back({count, Median(job), Median(inflate), Median(inflateLd), Median(fileOps)});
    std::fprintf(stderr, "directory: %zu books done\n", count);
  }
  return points;
}

void ReportDirectory(const std::vector<DirectoryPoint>& points, const BenchOptions& options) {
  Table table("Directory job over small books (" + std::to_string(kSmallBookText / 1024) + " KiB of text each; medians of " +
                  std::to_string(options.runs) + " runs)",
              {"books", "books/s", "job us/book", "uncompress us/book", "libdeflate us/book",
               "job - engine's inflater us/book", "file ops us/book", "job us/book vs first row"});
  for (const auto& p : points) {
    const double n = static_cast<double>(p.books);
    const double perBook = p.job / n * 1e6;
    // The first row is compared with itself and shows 1.00. With no points the loop body, and so
    // front(), is not reached.
    const double first = points.front().job / static_cast<double>(points.front().books) * 1e6;
    // The engine inflates with libdeflate first when the build has it, so that is what the job stands on.
    const double inflater = p.inflateLibdeflate > 0 ? p.inflateLibdeflate : p.inflate;
    // For 10,000 books, a job of 0.5 s and an inflater of 0.2 s: 50 us per book, of which (0.5 -
    // 0.2) / 10,000 * 1e6 = 30 us lie outside inflating.
    table.Add({std::to_string(p.books), Fixed(n / p.job, 0), Fixed(perBook, 1), Fixed(p.inflate / n * 1e6, 1),
               p.inflateLibdeflate > 0 ? Fixed(p.inflateLibdeflate / n * 1e6, 1) : "-",
               Fixed((p.job - inflater) / n * 1e6, 1), Fixed(p.fileOps / n * 1e6, 1), Fixed(perBook / first, 2)});
  }
  table.Note("job: the directory job into an empty folder, listing included. uncompress, libdeflate: bare inflating of the same blocks in memory.");
  table.Note("file ops: open and read the book, create and write a text file of the same size, close both; no inflating.");
  table.Note("Goals: job - inflater <= 35 us per book at 10,000 books; cost per book flat from 1,000 to 10,000 (ratio near 1).");
  table.Print();
}
