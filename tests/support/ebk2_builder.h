// Writes EBK2 books for tests, benchmarks and samples, with knobs to damage them.
#ifndef PAGEWISP_TESTS_SUPPORT_EBK2_BUILDER_H
#define PAGEWISP_TESTS_SUPPORT_EBK2_BUILDER_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct BookSpec {
  // Each block's text as raw bytes (normally UTF-16LE); each becomes one zlib stream.
  std::vector<std::string> blocks;
  int chapterCount = 1;          // chapter records written into the index (72 bytes each)
  int compressionLevel = 6;
  bool reverseBlockOrder = false;  // store the blocks in the file in descending table order
  std::string gapBytes;            // unreferenced bytes placed at the start of the block area

  // Damage: each set field overrides what the builder would write.
  std::optional<std::uint32_t> indexPackedSizeField;
  std::optional<std::int16_t> chapterCountField;
  std::optional<std::int16_t> blockCountField;
  std::optional<std::string> rawIndex;  // inflated index bytes written instead of the real tables
  std::optional<std::string> packedIndex;  // packed index bytes written as they are
  // Packed bytes written for each block as they are, instead of deflating blocks[i]
  // (damaged streams, raw deflate, gzip, ...); blocks is then not used.
  std::optional<std::vector<std::string>> packedBlocks;
};

// The book's bytes.
std::string BuildBook(const BookSpec& recipe);

// Layout facts of a built book, for tests that damage a block in place.
struct BlockPlacement {
  std::uint64_t filePosition;  // absolute position of the block's packed bytes
  std::uint32_t packedSize;
};
std::vector<BlockPlacement> LocateBlocks(std::string_view book);

// zlib stream of data at the given level.
std::string Deflate(std::string_view data, int level = 6);

// Inflated index bytes: chapterCount chapter records, then one entry per (offset, packedSize).
std::string IndexTables(int chapterCount, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& blockEntries);

// UTF-8 to UTF-16LE bytes (no byte-order mark).
std::string Utf16Le(std::string_view utf8);

// Splits UTF-16LE text into blocks of at most blockSize bytes (even sizes keep code units whole).
std::vector<std::string> SplitBlocks(std::string_view text, std::size_t blockSize = 65536);

// Whole-file helpers.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);  // throws std::runtime_error when missing
bool FileExists(const std::string& path);

// A fresh empty folder for one test, removed by the destructor.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const;  // path joined with name
private:
  std::string path_;
};

// Some lines of classical Chinese text (public domain), UTF-8.
std::string_view SampleChineseText();

}  // namespace testsupport

#endif
