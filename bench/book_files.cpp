/*
 * Makes the benchmark's books on disk and reads their packed blocks back. Each Ensure function
 * builds a name from what the caller asked for, returns at once when that book or folder is
 * already complete, and otherwise makes it. Large books go through WriteBook, which lays out
 * header, packed index and packed blocks in that order; small ones come from the test support
 * builder. LoadPackedBlocks reads the same layout, so the offsets and record sizes in the two must
 * change together.
 */
#include "bench/book_files.h"

#include <zlib.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "tests/support/ebk2_builder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderSize = 104;
constexpr std::size_t kBlockText = 65536;
constexpr std::size_t kChapterRecord = 72;

// Lets unique_ptr close the file on every way out, exceptions included. It is not called for a
// null pointer, so a failed fopen needs no special case.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode) {
  File f(std::fopen(path.c_str(), mode));
  if (!f) throw std::runtime_error("cannot open " + path);
  return f;
}

void Put(std::FILE* f, const std::string& bytes, const std::string& path) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) throw std::runtime_error("cannot write " + path);
}

// Stores v lowest byte first over four bytes that must already exist in out; 65536 becomes 00 00
// 01 00.
void PutU32(std::string& out, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint32_t GetU32(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  // Goes from the highest byte down. The cast to unsigned char keeps bytes above 0x7F from being
  // sign-extended into the bits above them.
  for (std::size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}

// Writes a book whose text is the corpus from its start, in blocks of blockText bytes.
// The blocks go to a side file first: the index, which comes before them, needs their sizes.
void WriteBook(const std::string& path, const TextCorpus& corpus, std::uint64_t textBytes, std::size_t blockText,
               int chapterCount, int level) {
  // Rounds up, so a partial last block counts: 100000 bytes in blocks of 65536 give 165535 / 65536
  // = 2.
  const std::uint64_t blockCount = (textBytes + blockText - 1) / blockText;
  // Both counts are stored in two bytes and read back as signed 16-bit numbers, so 32767 is the
  // largest that survives.
  if (blockCount > 32767 || chapterCount > 32767) throw std::runtime_error("book too large for the format");
  const std::string area = path + ".area";
  std::string index;
  // The chapter records are filled with corpus text taken at steps of 4096 bytes, so they differ
  // and pack like text instead of shrinking to almost nothing.
  for (int c = 0; c < chapterCount; ++c) index += corpus.Slice(static_cast<std::uint64_t>(c) * 4096, kChapterRecord);
  {
    // The inner scope closes the side file, and so writes out its buffer, before it is opened
    // again for reading below.
    File out = Open(area, "wb");
    std::uint64_t offset = 0;
    for (std::uint64_t b = 0; b < blockCount; ++b) {
      std::uint64_t at = b * blockText;
      // For 100000 bytes in blocks of 65536, the second block starts at 65536 and takes the
      // remaining 34464.
      std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(blockText, textBytes - at));
      std::string packed = testsupport::Deflate(corpus.Slice(at, length), level);
      Put(out.get(), packed, area);
      std::string entry(8, '\0');
      // Each table entry is the block's offset and its packed size. Offsets count from the end of
      // the packed index, so the first is 0 and the index size need not be known yet.
      PutU32(entry, 0, static_cast<std::uint32_t>(offset));
      PutU32(entry, 4, static_cast<std::uint32_t>(packed.size()));
      index += entry;
      offset += packed.size();
    }
  }
  const std::string packedIndex = testsupport::Deflate(index, level);
  // Bytes that are not set below stay zero. The reader uses only the packed index size at 80, the
  // chapter count at 88 and the block count at 90.
  std::string header(kHeaderSize, '\0');
  header.replace(0, 4, "EBK2");
  PutU32(header, 80, static_cast<std::uint32_t>(packedIndex.size()));
  header[88] = static_cast<char>(chapterCount & 0xFF);
  header[89] = static_cast<char>(chapterCount >> 8);
  header[90] = static_cast<char>(blockCount & 0xFF);
  header[91] = static_cast<char>(blockCount >> 8);

  const std::string partial = path + ".partial";
  {
    File out = Open(partial, "wb");
    Put(out.get(), header, partial);
    Put(out.get(), packedIndex, partial);
    File in = Open(area, "rb");
    std::string chunk(1 << 20, '\0');
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0;) {
      if (std::fwrite(chunk.data(), 1, n, out.get()) != n) throw std::runtime_error("cannot write " + partial);
    }
    // The deleter ignores what fclose returns, so buffered data is forced out and checked here,
    // before the file gets its final name.
    if (std::fflush(out.get()) != 0) throw std::runtime_error("cannot write " + partial);
  }
  fs::remove(area);
  fs::rename(partial, path);  // a book is there whole or not at all
}

// Whole mebibytes get the short form: 10485760 gives "10MiB", 1000 gives "1000B".
std::string MiBName(std::uint64_t bytes) {
  return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + "MiB" : std::to_string(bytes) + "B";
}

}  // namespace

std::string EnsureBook(const std::string& folder, const TextCorpus& corpus, std::uint64_t textBytes, int level) {
  const std::string path =
      (fs::path(folder) / ("book-" + corpus.Name() + "-" + MiBName(textBytes) + "-L" + std::to_string(level) + ".ebk2")).string();
  // The name carries corpus, size and level, and a file of that name is used as it is, without
  // being opened.
  if (!fs::exists(path)) {
    std::fprintf(stderr, "making %s\n", path.c_str());
    // One chapter for each 50 full blocks (3276800 bytes), and at least one: 1 MiB gives 1, 10 MiB
    // gives 3.
    WriteBook(path, corpus, textBytes, kBlockText, std::max(1, static_cast<int>(textBytes / (50 * kBlockText))), level);
  }
  return path;
}

std::string EnsureLargestIndexBook(const std::string& folder, const TextCorpus& corpus) {
  const std::string path = (fs::path(folder) / ("book-" + corpus.Name() + "-largest-index.ebk2")).string();
  if (!fs::exists(path)) {
    std::fprintf(stderr, "making %s\n", path.c_str());
    // 8388352 bytes in blocks of 256 make exactly 32767 blocks, so both counts sit at their limit
    // and the unpacked index takes 32767 * (72 + 8) = 2621360 bytes.
    WriteBook(path, corpus, 32767ull * 256, 256, 32767, 6);
  }
  return path;
}

namespace {

// A folder of books named book-00001.ebk2 and so on, complete once a marker beside it says so.
std::string EnsureFolder(const std::string& folder, const std::string& name, std::size_t count,
                         const std::function<void(const std::string&, std::size_t)>& make) {
  const fs::path books = fs::path(folder) / name;
  const fs::path complete = fs::path(folder) / (name + ".complete");
  if (!fs::exists(complete)) {
    std::fprintf(stderr, "making %s\n", books.string().c_str());
    // Without the marker, what is there may be half a folder from a run that stopped, so it is
    // made again from nothing.
    fs::remove_all(books);
    fs::create_directories(books);
    for (std::size_t i = 0; i < count; ++i) {
      char file[32];
      std::snprintf(file, sizeof file, "book-%05zu.ebk2", i + 1);
      make((books / file).string(), i);
    }
    // Must come after the last book: make throws on failure, and then no marker is left to vouch
    // for the folder.
    File marker = Open(complete.string(), "wb");
  }
  return books.string();
}

}  // namespace

std::string EnsureSmallBookFolder(const std::string& folder, const TextCorpus& corpus, std::size_t count,
                                  std::size_t textBytes) {
  const std::string name = "small-" + corpus.Name() + "-" + std::to_string(count) + "x" + std::to_string(textBytes);
  return EnsureFolder(folder, name, count, [&](const std::string& path, std::size_t i) {
    testsupport::BookSpec recipe;
    // Book i takes its text from i * textBytes on, so neighbours hold different parts of the
    // corpus; at 1024 bytes each, the third starts at 2048.
    recipe.blocks = testsupport::SplitBlocks(corpus.Slice(static_cast<std::uint64_t>(i) * textBytes, textBytes));
    testsupport::WriteFile(path, testsupport::BuildBook(recipe));
  });
}

std::string EnsureBookFolder(const std::string& folder, const TextCorpus& corpus, std::size_t count,
                             std::uint64_t textBytes, int level) {
  const std::string name = "folder-" + corpus.Name() + "-" + std::to_string(count) + "x" + MiBName(textBytes);
  return EnsureFolder(folder, name, count, [&](const std::string& path, std::size_t) {
    // WriteBook starts at the head of the corpus each time, so all books in this folder have the
    // same text and the index goes unused.
    WriteBook(path, corpus, textBytes, kBlockText, 1, level);
  });
}

PackedBlocks LoadPackedBlocks(const std::string& bookPath) {
  File in = Open(bookPath, "rb");
  std::string header(kHeaderSize, '\0');
  if (std::fread(header.data(), 1, kHeaderSize, in.get()) != kHeaderSize) throw std::runtime_error("short book");
  const std::uint32_t indexPacked = GetU32(header, 80);
  const int chapters = static_cast<std::int16_t>(static_cast<unsigned char>(header[88]) | (static_cast<unsigned char>(header[89]) << 8));
  const int blocks = static_cast<std::int16_t>(static_cast<unsigned char>(header[90]) | (static_cast<unsigned char>(header[91]) << 8));
  std::string packedIndex(indexPacked, '\0');
  if (std::fread(packedIndex.data(), 1, indexPacked, in.get()) != indexPacked) throw std::runtime_error("short index");
  // The exact unpacked size, which the counts alone determine: 1 chapter and 2 blocks give 72 + 16
  // = 88 bytes. A longer index does not fit and makes uncompress fail.
  uLongf size = static_cast<uLongf>(kChapterRecord * static_cast<std::size_t>(chapters) + 8 * static_cast<std::size_t>(blocks));
  std::string index(size, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(index.data()), &size, reinterpret_cast<const Bytef*>(packedIndex.data()),
                 indexPacked) != Z_OK)
    throw std::runtime_error("bad index in " + bookPath);
  PackedBlocks out;
  out.streams.reserve(static_cast<std::size_t>(blocks));
  for (int b = 0; b < blocks; ++b) {
    std::size_t at = kChapterRecord * static_cast<std::size_t>(chapters) + 8 * static_cast<std::size_t>(b);
    std::string packed(GetU32(index, at + 4), '\0');
    // Turns the table's offset into a place in the file: with a packed index of 200 bytes, offset
    // 5000 lies at 104 + 200 + 5000 = 5304.
    const std::uint64_t position = kHeaderSize + indexPacked + GetU32(index, at);
    if (fseeko(in.get(), static_cast<off_t>(position), SEEK_SET) != 0 ||
        std::fread(packed.data(), 1, packed.size(), in.get()) != packed.size())
      throw std::runtime_error("short block in " + bookPath);
    out.streams.push_back(std::move(packed));
    out.positions.push_back(position);
  }
  return out;
}
