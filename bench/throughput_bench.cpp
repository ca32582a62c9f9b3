/*
 * Times separate ways of handling the same book: the whole conversion, inflating alone with zlib,
 * inflating alone with libdeflate where it is built in, and file traffic alone. RunThroughput
 * repeats them for each level and book size, turns seconds into MB per second and keeps medians;
 * ReportThroughput prints these and can write them to a plot file. One 64 KiB string is the output
 * buffer of the bare inflating functions and then the source of the bytes IoCeiling writes. A
 * block that does not inflate or a failed conversion throws, which ends the measurement.
 */
#include "bench/throughput_bench.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#ifdef PAGEWISP_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "bench/book_files.h"
#include "bench/report.h"
#include "engine/converter.h"

namespace {

// The room handed to both inflaters, so text must hold at least this many bytes; a block that
// inflates to more fails.
constexpr std::size_t kBlockText = 65536;
constexpr std::uint64_t kMiB = 1024 * 1024;

// Small books are converted several times per measurement, so that every measurement covers
// at least this much text and the clock's and the file system's fixed costs do not dominate.
constexpr std::uint64_t kTextPerMeasurement = 64 * kMiB;

// unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

double BareZlib(const PackedBlocks& book, std::string& text) {
  Stopwatch watch;
  std::uint64_t produced = 0;
  for (const std::string& stream : book.streams) {
    // uncompress reads the buffer's room from here and puts back the number of bytes written, so
    // it is set again for every block.
    uLongf length = kBlockText;
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &length, reinterpret_cast<const Bytef*>(stream.data()),
                   static_cast<uLong>(stream.size())) != Z_OK)
      throw std::runtime_error("a benchmark block does not inflate");
    produced += length;
  }
  const double seconds = watch.Seconds();
  if (produced == 0) throw std::runtime_error("no text");
  return seconds;
}

#ifdef PAGEWISP_BENCH_LIBDEFLATE
double BareLibdeflate(const PackedBlocks& book, std::string& text) {
  // Made before the clock starts and reused for every block, so its allocation is not in the
  // figure.
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  Stopwatch watch;
  for (const std::string& stream : book.streams) {
    // Asking for the length lets a block come out shorter than the buffer; given a null pointer,
    // libdeflate would demand exactly kBlockText bytes.
    std::size_t length = 0;
    if (libdeflate_zlib_decompress(inflater.get(), stream.data(), stream.size(), text.data(), kBlockText, &length) !=
        LIBDEFLATE_SUCCESS)
      throw std::runtime_error("a benchmark block does not inflate");
  }
  return watch.Seconds();
}
#endif

double Converter(const std::string& book, const std::string& target) {
  // Removed before the clock starts, so the conversion creates its target anew and is not charged
  // for deleting the last one.
  std::filesystem::remove(target);
  Stopwatch watch;
  const ConvertResult rc = ConvertEbk2File(book.c_str(), target.c_str());
  const double seconds = watch.Seconds();
  if (rc != CONVERT_OK) throw std::runtime_error("the converter failed on a benchmark book: " + std::to_string(rc));
  return seconds;
}

// The converter's own file traffic without the inflating: the same unbuffered whole-piece reads at the
// same positions, and the same writes of each block's text length.
double IoCeiling(const std::string& book, const PackedBlocks& blocks, std::uint64_t textBytes,
                 const std::string& target, const std::string& text) {
  std::filesystem::remove(target);
  Stopwatch watch;
  File in(std::fopen(book.c_str(), "rb"));
  File out(std::fopen(target.c_str(), "wb"));
  if (!in || !out) throw std::runtime_error("cannot open " + book + " or " + target);
  // setvbuf has to come before the first read or write on a stream.
  std::setvbuf(in.get(), nullptr, _IONBF, 0);
  std::setvbuf(out.get(), nullptr, _IONBF, 0);
  std::string packed;
  std::fwrite("\xFF\xFE", 1, 2, out.get());
  std::uint64_t left = textBytes;
  for (std::size_t b = 0; b < blocks.streams.size(); ++b) {
    packed.resize(blocks.streams[b].size());
    if (fseeko(in.get(), static_cast<off_t>(blocks.positions[b]), SEEK_SET) != 0 ||
        std::fread(packed.data(), 1, packed.size(), in.get()) != packed.size())
      throw std::runtime_error("short read in " + book);
    // Full blocks until the text runs out: 150,000 bytes over three blocks are written as 65,536,
    // 65,536 and 18,928.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlockText));
    if (std::fwrite(text.data(), 1, length, out.get()) != length) throw std::runtime_error("cannot write " + target);
    left -= length;
  }
  // Closed before the clock is read, so closing counts as file traffic.
  in.reset();
  out.reset();
  return watch.Seconds();
}

std::string SizeName(std::uint64_t bytes) {
  return bytes >= 1024 * kMiB ? std::to_string(bytes / (1024 * kMiB)) + " GiB" : std::to_string(bytes / kMiB) + " MiB";
}

}  // namespace

std::vector<ThroughputPoint> RunThroughput(const BenchOptions& options, const TextCorpus& corpus) {
  std::vector<ThroughputPoint> points;
  const std::string target = (std::filesystem::path(options.workFolder) / "throughput-target.txt").string();
  for (int level : options.levels) {
    for (std::uint64_t size : options.bookSizes) {
      const std::string book = EnsureBook(options.workFolder, corpus, size, level);
      const PackedBlocks blocks = LoadPackedBlocks(book);
      std::string text = corpus.Slice(0, kBlockText);
      // size must not be zero. A 4 MiB book is taken 16 times; a 256 MiB book divides to 0 and is
      // raised to one pass.
      const std::uint64_t repeats = std::max<std::uint64_t>(1, kTextPerMeasurement / size);
      std::vector<double> conv, zlib, ld, io;
      ThroughputPoint point;
      point.textBytes = size;
      point.level = level;
      for (int run = 0; run < options.runs; ++run) {
        double tZlib = 0, tLd = 0, tConv = 0, tIo = 0;
        // Interleaved, so that a burst of load from elsewhere hits every column of a run alike.
        for (std::uint64_t r = 0; r < repeats; ++r) {
          tZlib += BareZlib(blocks, text);
#ifdef PAGEWISP_BENCH_LIBDEFLATE
          tLd += BareLibdeflate(blocks, text);
#endif
          tConv += Converter(book, target);
          tIo += IoCeiling(book, blocks, size, target, text);
        }
        // 16 passes over 4 MiB make 67.1 MB; done in 0.1 s, that is 671 MB per second.
        const double megabytes = static_cast<double>(size * repeats) / 1e6;
        zlib.push_back(megabytes / tZlib);
        // Without libdeflate tLd stays 0 and ld stays empty, for which Median gives 0.
        if (tLd > 0) ld.push_back(megabytes / tLd);
        conv.push_back(megabytes / tConv);
        io.push_back(megabytes / tIo);
        // Both times cover the same text in the same run, so their quotient equals converter speed
        // over zlib speed: 0.23 s / 0.25 s gives 0.92.
        point.ratios.push_back(tZlib / tConv);
      }
      std::filesystem::remove(target);
      point.converter = Median(conv);
      point.bareZlib = Median(zlib);
      point.bareLibdeflate = Median(ld);
      point.ioCeiling = Median(io);
      points.push_back(point);
      std::fprintf(stderr, "throughput: %s level %d done\n", SizeName(size).c_str(), level);
    }
  }
  return points;
}

void ReportThroughput(const std::vector<ThroughputPoint>& points, const BenchOptions& options) {
  Table table("Converter throughput against its limits (MB of text per second, medians of " +
                  std::to_string(options.runs) + " runs)",
              {"book", "level", "converter", "bare uncompress", "bare libdeflate", "I/O ceiling",
               "converter / uncompress, per run", "median ratio"});
  for (const auto& p : points) {
    std::string ratios;
    for (double r : p.ratios) {
      if (!ratios.empty()) ratios += ' ';
      ratios += Fixed(r, 2);
    }
    table.Add({SizeName(p.textBytes), std::to_string(p.level), Fixed(p.converter, 0), Fixed(p.bareZlib, 0),
               p.bareLibdeflate > 0 ? Fixed(p.bareLibdeflate, 0) : "-", Fixed(p.ioCeiling, 0), ratios,
               Fixed(Median(p.ratios), 2)});
  }
  table.Note("bare uncompress / libdeflate: every block's stream held in memory, inflated into one 64 KiB buffer, output discarded.");
  table.Note("I/O ceiling: the converter's reads and writes (same unbuffered calls, same sizes) without inflating.");
  table.Note("Goals: median ratio >= 0.92 with zlib alone; >= 1.5 with libdeflate.");
  table.Print();

  if (options.plotData.empty()) return;
  File data(std::fopen(options.plotData.c_str(), "w"));
  if (!data) throw std::runtime_error("cannot write " + options.plotData);
  // A build without libdeflate writes 0.0 in its column, where the table shows a dash, so every
  // line keeps six numbers.
  std::fprintf(data.get(), "# text_MiB level converter bare_uncompress bare_libdeflate io_ceiling\n");
  for (const auto& p : points)
    std::fprintf(data.get(), "%.3f %d %.1f %.1f %.1f %.1f\n", static_cast<double>(p.textBytes) / static_cast<double>(kMiB),
                 p.level, p.converter, p.bareZlib, p.bareLibdeflate, p.ioCeiling);
}
