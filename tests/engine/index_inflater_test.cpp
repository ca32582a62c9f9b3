// The index is inflated as a stream through small windows, yet every result must stay the one
// that zlib's uncompress into a buffer of the expected size plus one byte would lead to.
#include "engine/index_inflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/book_file.h"
#include "engine/ebk2_format.h"
#include "tests/engine/damaged_books.h"
#include "tests/support/ebk2_builder.h"

namespace {

using engine_detail::InflateIntoRuns;
using engine_detail::OutputRun;
using enginetest::Pack;

const unsigned char* Bytes(const std::string& s) {
  static const unsigned char kNothing = 0;  // zlib wants a valid pointer even for no bytes
  return s.empty() ? &kNothing : reinterpret_cast<const unsigned char*>(s.data());
}

// What the index step answered when it inflated the whole index with uncompress.
ConvertResult ByUncompress(const std::string& stream, int chapterCount, int blockCount, std::string* tables) {
  const long expected = 72L * chapterCount + 8L * blockCount;
  if (expected < 0) return CONVERT_ERR_MEMORY;
  tables->assign(static_cast<std::size_t>(expected) + 1, '\0');
  uLongf produced = static_cast<uLongf>(tables->size());
  const int rc = uncompress(reinterpret_cast<Bytef*>(tables->data()), &produced, Bytes(stream),
                            static_cast<uLong>(stream.size()));
  if (rc == Z_MEM_ERROR || rc == Z_BUF_ERROR) return CONVERT_ERR_MEMORY;
  if (rc != Z_OK) return CONVERT_ERR_DATA;
  if (produced > static_cast<uLongf>(expected)) return CONVERT_ERR_MEMORY;
  if (produced < static_cast<uLongf>(expected)) return CONVERT_ERR_DATA;
  if (chapterCount < 0 || blockCount < 0) return CONVERT_ERR_DATA;
  tables->resize(produced);
  return CONVERT_OK;
}

std::uint32_t LoadU32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// 1,000 bytes that do not repeat within themselves, then the same again: matches 1,000 bytes back.
std::string RepeatedNoise() {
  std::string noise;
  for (std::uint32_t x = 1; noise.size() < 1000;) noise += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  return noise + noise;
}

// The same stream with a header that declares a 256-byte window.
std::string WithSmallWindowHeader(std::string stream) {
  stream[0] = 0x08;
  const int flags = static_cast<unsigned char>(stream[1]) & 0xE0;
  stream[1] = static_cast<char>(flags + (31 - (0x08 * 256 + flags) % 31) % 31);
  return stream;
}

struct IndexCase {
  const char* name;
  std::string stream;
  int chapterCount;
  int blockCount;
};

std::vector<IndexCase> IndexCases() {
  const std::string small = testsupport::IndexTables(2, {{0, 10}, {10, 20}});
  // A chapter table larger than the dropping window, so the window starts over mid-stream.
  const std::string large = testsupport::IndexTables(1000, {{0, 7}, {7, 9}, {16, 300}});
  std::string shorter = small;
  shorter.pop_back();
  const std::string packed = Pack(small, 15);
  return {
      {"Valid", packed, 2, 2},
      {"LongerByOneByte", Pack(small + "x", 15), 2, 2},
      {"LongerByMany", Pack(small + small, 15), 2, 2},
      {"ShorterByOneByte", Pack(shorter, 15), 2, 2},
      {"NothingExpectedEmptyStream", "", 0, 0},
      {"NothingExpectedOneByteStream", "\x78", 0, 0},
      {"NothingExpectedNothingProduced", Pack("", 15), 0, 0},
      {"NothingExpectedOneByteProduced", Pack("a", 15), 0, 0},
      {"TruncatedStream", packed.substr(0, packed.size() - 5), 2, 2},
      {"StreamCutBeforeItsCheck", packed.substr(0, packed.size() - 4), 2, 2},
      {"BadAdler32", enginetest::FlipLastByte(packed), 2, 2},
      {"PresetDictionary", Pack(small, 15, "Chapter"), 2, 2},
      {"RawDeflate", Pack(small, -15), 2, 2},
      {"Gzip", Pack(small, 31), 2, 2},
      {"TrailingGarbageAfterStreamEnd", packed + "garbage", 2, 2},
      {"NegativeBlockCountWhoseSizeFits", Pack(small.substr(0, 64), 15), 1, -1},
      {"NegativeChapterCountWhoseSizeFits", Pack(std::string(9, 'c'), 15), -1, 10},
      {"NegativeSize", packed, -1, 2},
      {"WindowStartsOverMidStream", Pack(large, 15), 1000, 3},
      {"WindowStartsOverInStoredBlock", testsupport::Deflate(large, 0), 1000, 3},
      {"WindowStartsOverThenOneByteTooMany", Pack(large + "x", 15), 1000, 3},
      {"WindowStartsOverThenShort", Pack(large.substr(0, large.size() - 8), 15), 1000, 3},
      {"OnlyChapterTableAcrossWindow", Pack(large.substr(0, 72000), 15), 1000, 0},
      // 25 × 72 + 25 × 8 = 2,000 bytes, whose matches reach further back than the header says.
      {"SmallDeclaredWindowReachingFurther", WithSmallWindowHeader(Pack(RepeatedNoise(), 15)), 25, 25},
  };
}

// uncompress into one buffer of the runs' total length is the arbiter: same code, same count.
void ExpectRunsAgreeWithUncompress(const std::string& stream, std::size_t capacity, std::size_t windowRoom) {
  SCOPED_TRACE("window of " + std::to_string(windowRoom) + " bytes");
  std::vector<unsigned char> whole(capacity), window(windowRoom), tail(capacity);
  uLongf wholeLength = static_cast<uLongf>(capacity);
  const int wholeRc = uncompress(whole.data(), &wholeLength, Bytes(stream), static_cast<uLong>(stream.size()));
  // Half of the output is dropped through the window, the rest kept.
  const std::size_t dropped = capacity / 2;
  const OutputRun runs[] = {{window.data(), windowRoom, dropped}, {tail.data(), capacity - dropped, capacity - dropped}};
  std::size_t produced = 0;
  EXPECT_EQ(InflateIntoRuns(Bytes(stream), stream.size(), runs, &produced), wholeRc);
  EXPECT_EQ(produced, wholeLength);
  if (wholeLength > dropped) {
    EXPECT_EQ(0, std::memcmp(tail.data(), whole.data() + dropped, wholeLength - dropped));
  }
}

TEST(IndexInflaterDifferential, AgreesWithWholeIndexUncompress) {
  testsupport::TempDir dir;
  for (const IndexCase& c : IndexCases()) {
    SCOPED_TRACE(c.name);
    std::string tables;
    const ConvertResult expected = ByUncompress(c.stream, c.chapterCount, c.blockCount, &tables);

    testsupport::BookSpec recipe;
    recipe.packedIndex = c.stream;
    recipe.chapterCountField = static_cast<std::int16_t>(c.chapterCount);
    recipe.blockCountField = static_cast<std::int16_t>(c.blockCount);
    testsupport::WriteFile(dir / "book.ebk2", testsupport::BuildBook(recipe));
    engine_detail::SourceOpenFailure failure;
    BookFile f = BookFile::Open((dir / "book.ebk2").c_str(), &failure);
    ASSERT_TRUE(f.IsOpen());

    // With the chapter table kept and with it dropped through the window.
    for (bool keepChapters : {true, false}) {
      SCOPED_TRACE(keepChapters ? "chapters kept" : "chapters dropped");
      std::vector<Ebk2ChapterEntry> chapters(static_cast<std::size_t>(std::max(c.chapterCount, 0)));
      std::vector<Ebk2BlockEntry> blocks(static_cast<std::size_t>(std::max(c.blockCount, 0)));
      Ebk2Header header;
      ASSERT_EQ(ReadEbk2Header(f, &header), CONVERT_OK);
      ASSERT_EQ(ReadEbk2Index(f, header, keepChapters ? chapters.data() : nullptr, blocks.data()), expected);
      if (expected != CONVERT_OK) continue;
      const std::size_t chapterBytes = 72 * chapters.size();
      if (keepChapters && chapterBytes > 0) {
        EXPECT_EQ(0, std::memcmp(chapters.data(), tables.data(), chapterBytes));
      }
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::size_t at = chapterBytes + 8 * i;
        EXPECT_EQ(blocks[i].offset, LoadU32(tables, at));
        EXPECT_EQ(blocks[i].packedSize, LoadU32(tables, at + 4));
      }
    }

    if (72L * c.chapterCount + 8L * c.blockCount < 0) continue;
    const std::size_t capacity = static_cast<std::size_t>(72L * c.chapterCount + 8L * c.blockCount) + 1;
    for (std::size_t windowRoom : {std::size_t{1}, std::size_t{7}, std::size_t{4096}})
      ExpectRunsAgreeWithUncompress(c.stream, capacity, windowRoom);
  }
}

}  // namespace
