/*
 * Builds the bytes of a book, and the files and folders that tests keep it in. BuildBook deflates
 * the blocks, lays them out in one area, makes the index from their offsets and joins header,
 * packed index and block area in that order. LocateBlocks follows the same layout from the header
 * through the index to each block. Numbers are written low byte first by hand, so the host's byte
 * order does not matter.
 */
#include "tests/support/ebk2_builder.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testsupport {
namespace {

constexpr std::size_t kHeaderSize = 104;
constexpr std::size_t kChapterEntrySize = 72;

// Overwrites four bytes in place, so out must already reach to at + 4; 0x12345678 becomes 78 56 34
// 12.
void PutU32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}
void AppendU32(std::string& out, std::uint32_t v) {
  out.append(4, '\0');
  PutU32(out, out.size() - 4, v);
}
std::uint32_t GetU32(std::string_view in, std::size_t at) {
  std::uint32_t v = 0;
  // The cast to unsigned char keeps a byte such as 0xF0 from spreading its sign over the bits
  // above it.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}
std::int16_t GetI16(std::string_view in, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(in[at]) | (static_cast<unsigned char>(in[at + 1]) << 8));
}

}  // namespace

std::string Deflate(std::string_view data, int level) {
  // compressBound gives the worst case, so the output fits; compress2 then replaces size with the
  // true length.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                     static_cast<uLong>(data.size()), level);
  if (rc != Z_OK) throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

std::string IndexTables(int chapterCount, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& blockEntries) {
  std::string index;
  for (int c = 0; c < chapterCount; ++c) {
    std::string chapter(kChapterEntrySize, '\0');
    std::string title = "Chapter " + std::to_string(c + 1);
    // Replacing as many bytes as the title has keeps the record at 72 bytes, with zeros after the
    // title.
    chapter.replace(0, title.size(), title);
    index += chapter;
  }
  for (const auto& [offset, packedSize] : blockEntries) {
    AppendU32(index, offset);
    AppendU32(index, packedSize);
  }
  return index;
}

std::string BuildBook(const BookSpec& recipe) {
  std::vector<std::string> packed;
  packed.reserve(recipe.blocks.size());
  if (recipe.packedBlocks) {
    packed = *recipe.packedBlocks;
  } else {
    for (const auto& b : recipe.blocks) packed.push_back(Deflate(b, recipe.compressionLevel));
  }

  // Block area: optional gap, then the blocks in table order or reversed.
  std::string area = recipe.gapBytes;
  std::vector<std::uint32_t> offsets(packed.size());
  std::vector<std::size_t> order(packed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (recipe.reverseBlockOrder) std::reverse(order.begin(), order.end());
  // The order in the file changes, but each offset stays with its table number: packed sizes 10,
  // 20 and 30, reversed without a gap, give offsets 50, 30 and 0.
  for (std::size_t i : order) {
    // Offsets count from the start of the block area, the gap included, not from the start of the
    // file.
    offsets[i] = static_cast<std::uint32_t>(area.size());
    area += packed[i];
  }

  std::string index;
  if (recipe.rawIndex) {
    index = *recipe.rawIndex;
  } else {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    for (std::size_t i = 0; i < packed.size(); ++i) entries.emplace_back(offsets[i], static_cast<std::uint32_t>(packed[i].size()));
    index = IndexTables(recipe.chapterCount, entries);
  }
  // packedIndex wins over rawIndex, which still passes through Deflate.
  std::string packedIndex = recipe.packedIndex ? *recipe.packedIndex : Deflate(index, recipe.compressionLevel);

  std::string header(kHeaderSize, '\0');
  header.replace(0, 4, "EBK2");
  PutU32(header, 80, recipe.indexPackedSizeField.value_or(static_cast<std::uint32_t>(packedIndex.size())));
  // An override may be negative; the cast to unsigned keeps its bits, so -1 is stored as FF FF.
  PutU16(header, 88, static_cast<std::uint16_t>(recipe.chapterCountField.value_or(static_cast<std::int16_t>(recipe.chapterCount))));
  PutU16(header, 90, static_cast<std::uint16_t>(recipe.blockCountField.value_or(static_cast<std::int16_t>(packed.size()))));

  return header + packedIndex + area;
}

std::vector<BlockPlacement> LocateBlocks(std::string_view book) {
  // The header is believed as it stands, so this needs a book whose size and count fields match
  // its contents.
  std::uint32_t indexPacked = GetU32(book, 80);
  int chapters = GetI16(book, 88);
  int blocks = GetI16(book, 90);
  uLongf size = static_cast<uLongf>(kChapterEntrySize * chapters + 8 * blocks);
  std::string index(size, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(index.data()), &size,
                 reinterpret_cast<const Bytef*>(book.data() + kHeaderSize), indexPacked) != Z_OK)
    throw std::runtime_error("LocateBlocks: index does not inflate");
  std::vector<BlockPlacement> out;
  for (int i = 0; i < blocks; ++i) {
    std::size_t at = kChapterEntrySize * chapters + 8 * static_cast<std::size_t>(i);
    // With a packed index of 40 bytes, a block at offset 5 lies at 104 + 40 + 5 = 149.
    out.push_back({kHeaderSize + indexPacked + GetU32(index, at), GetU32(index, at + 4)});
  }
  return out;
}

std::string Utf16Le(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  auto put = [&](std::uint32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  };
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp;
    int extra;
    // The lead byte tells how many bytes follow and which of its own bits count; the input is
    // expected to be well-formed UTF-8.
    if (c < 0x80) { cp = c; extra = 0; }
    else if (c >= 0xF0) { cp = c & 0x07; extra = 3; }
    else if (c >= 0xE0) { cp = c & 0x0F; extra = 2; }
    else { cp = c & 0x1F; extra = 1; }
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    // Above 0xFFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which gives D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

std::vector<std::string> SplitBlocks(std::string_view text, std::size_t blockSize) {
  std::vector<std::string> out;
  // The last block takes what remains, 10 bytes by 4 giving 4, 4 and 2; blockSize must not be 0,
  // or the loop would not advance.
  for (std::size_t at = 0; at < text.size(); at += blockSize) out.emplace_back(text.substr(at, blockSize));
  return out;
}

// Paths go to the C runtime's narrow calls, as the converter's do, so that a name spelt in the
// process's code page means the same file on both sides (std::filesystem re-encodes it on Windows).
namespace {
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

void WriteFile(const std::string& path, std::string_view bytes) {
  // Binary mode keeps the C runtime on Windows from turning line feeds into CR LF pairs.
  File file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot read " + path);
  std::string bytes;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) bytes.append(chunk, n);
  return bytes;
}

bool FileExists(const std::string& path) {
#ifdef _WIN32
  // A folder counts as existing too.
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
#endif
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path base;
  if (const char* env = std::getenv("PAGEWISP_TEST_TMP"); env && *env) base = env;
  else base = std::filesystem::temp_directory_path();
  std::filesystem::create_directories(base);
  // Tests run as many processes at once, whose clocks can read alike (under Wine to 100 ns): the
  // process's number tells them apart, and a folder that exists already is never shared.
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
  for (;;) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path dir = base / ("pagewisp-" + std::to_string(process) + "-" + std::to_string(stamp) + "-" +
                                        std::to_string(counter++));
    // create_directory returns false for a folder that is there already; the next round then tries
    // a new stamp and counter.
    if (std::filesystem::create_directory(dir)) {
      path_ = dir.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports a failed removal instead of throwing, which in a destructor would
  // end the program.
  std::filesystem::remove_all(std::filesystem::path(path_), ec);
}

std::string TempDir::operator/(std::string_view name) const {
#ifdef _WIN32
  // The bytes are joined as they are, without re-encoding.
  return path_ + "\\" + std::string(name);
#else
  return path_ + "/" + std::string(name);
#endif
}

std::string_view SampleChineseText() {
  return "道可道，非常道；名可名，非常名。无名，天地之始；有名，万物之母。\n"
         "故常无欲，以观其妙；常有欲，以观其徼。此两者同出而异名，同谓之玄。玄之又玄，众妙之门。\n"
         "床前明月光，疑是地上霜。举头望明月，低头思故乡。\n"
         "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。\n"
         "白日依山尽，黄河入海流。欲穷千里目，更上一层楼。\n"
         "学而时习之，不亦说乎？有朋自远方来，不亦乐乎？人不知而不愠，不亦君子乎？\n";
}

}  // namespace testsupport
