// A book's blocks inflated on several threads must give exactly what one thread gives: the same
// bytes, the first failing block in table order deciding the result and what is kept, the same
// list of blocks left out by salvage. The book is long enough that the blocks in flight wrap
// around the window many times, and a failure can come while later blocks are being inflated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/book_conversion.h"
#include "tests/engine/damaged_books.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

using testsupport::BookSpec;
using testsupport::Deflate;
using testsupport::kUtf16LeBom;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Utf16Le;
using testsupport::WriteFile;

constexpr int kBlockCount = 300;
constexpr int kEarly = 1;
constexpr int kMiddle = kBlockCount / 2;
constexpr int kLate = kBlockCount - 1;

enum class Damage {
  ChecksumMismatch,  // inflates, then fails its check: found by a helper
  StreamEndsEarly,
  TooLong,           // 1 MiB of stored text: a big packed block that no buffer can take
  PastFileEnd,       // its entry points beyond the file: found by the reader
};

// Blocks of every size from empty to exactly 65536 bytes, each starting with its number, so a
// block out of place or missing shows in the text.
std::string BlockText(int i) {
  if (i % 97 == 13) return {};
  std::string text = Utf16Le("〔" + std::to_string(i) + "〕");
  const std::string body = Utf16Le(testsupport::SampleChineseText());
  const std::size_t size = i % 50 == 7 ? 65536 : 2 * (1000 + (i * 7919) % 31000);
  while (text.size() < size) text += body.substr(0, std::min(body.size(), size - text.size()));
  return text.substr(0, size);
}

struct Book {
  std::vector<std::string> blocks;
  std::string bytes;
  std::string TextWithout(const std::vector<int>& leftOut, int endBefore = kBlockCount) const {
    std::string text;
    for (int i = 0; i < endBefore; ++i)
      if (std::find(leftOut.begin(), leftOut.end(), i) == leftOut.end()) text += blocks[i];
    return text;
  }
};

Book MakeBook(const std::vector<std::pair<int, Damage>>& damaged) {
  Book book;
  std::vector<std::string> packed;
  for (int i = 0; i < kBlockCount; ++i) {
    book.blocks.push_back(BlockText(i));
    packed.push_back(Deflate(book.blocks.back(), 1));
  }
  std::vector<int> pastEnd;
  for (const auto& [i, damage] : damaged) {
    switch (damage) {
      case Damage::ChecksumMismatch: packed[i] = enginetest::FlipLastByte(packed[i]); break;
      case Damage::StreamEndsEarly: packed[i] = packed[i].substr(0, packed[i].size() / 2); break;
      case Damage::TooLong: packed[i] = Deflate(std::string(1 << 20, 'x'), 0); break;
      case Damage::PastFileEnd: pastEnd.push_back(i); break;
    }
  }
  BookSpec recipe;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
  std::uint32_t offset = 0;
  for (int i = 0; i < kBlockCount; ++i) {
    const auto size = static_cast<std::uint32_t>(packed[i].size());
    const bool past = std::find(pastEnd.begin(), pastEnd.end(), i) != pastEnd.end();
    entries.emplace_back(past ? 0x7FFF0000u : offset, size);
    offset += size;
  }
  recipe.packedBlocks = packed;
  recipe.rawIndex = testsupport::IndexTables(recipe.chapterCount, entries);
  book.bytes = BuildBook(recipe);
  return book;
}

struct Case {
  const char* name;
  std::vector<std::pair<int, Damage>> damaged;  // in table order
  bool salvage;
  ConvertResult result;
  ConvertFault fault;
};

std::vector<Case> Cases() {
  using enum Damage;
  std::vector<std::pair<int, Damage>> oversized;
  for (int i = 0; i < 12; ++i) oversized.emplace_back(100 + 3 * i, TooLong);
  return {
      {"whole book", {}, false, CONVERT_OK, ConvertFault::None},
      {"early block", {{kEarly, ChecksumMismatch}}, false, CONVERT_ERR_DATA, ConvertFault::ChecksumMismatch},
      {"middle block", {{kMiddle, StreamEndsEarly}}, false, CONVERT_ERR_DATA, ConvertFault::StreamEndsEarly},
      {"last block", {{kLate, ChecksumMismatch}}, false, CONVERT_ERR_DATA, ConvertFault::ChecksumMismatch},
      {"middle block past the file's end", {{kMiddle, PastFileEnd}}, false, CONVERT_ERR_READ,
       ConvertFault::FileEndsEarly},
      {"early, middle and last, stopping at the first",
       {{kEarly, StreamEndsEarly}, {kMiddle, PastFileEnd}, {kLate, ChecksumMismatch}},
       false, CONVERT_ERR_DATA, ConvertFault::StreamEndsEarly},
      {"early, middle and last, salvaged",
       {{kEarly, StreamEndsEarly}, {kMiddle, PastFileEnd}, {kLate, ChecksumMismatch}},
       true, CONVERT_ERR_DATA, ConvertFault::StreamEndsEarly},
      {"read failure first, inflate failures after, salvaged",
       {{kEarly, PastFileEnd}, {kEarly + 1, ChecksumMismatch}, {kMiddle, TooLong}},
       true, CONVERT_ERR_READ, ConvertFault::FileEndsEarly},
      // More packed bytes than the window may hold at once.
      {"a dozen blocks of 1 MiB packed, salvaged", oversized, true, CONVERT_ERR_MEMORY, ConvertFault::TooLong},
  };
}

std::vector<unsigned> WorkerCounts() {
  return {1, 2, std::max(3u, std::thread::hardware_concurrency())};
}

TEST(BlockWorkers, EveryWorkerCountGivesOneThreadsTextResultAndDamagedList) {
  TempDir dir;
  const std::string bookPath = dir / "book.ebk2";
  const std::string textPath = dir / "book.txt";
  for (const Case& c : Cases()) {
    const Book book = MakeBook(c.damaged);
    WriteFile(bookPath, book.bytes);
    std::vector<int> damagedBlocks;
    if (c.salvage)
      for (const auto& d : c.damaged) damagedBlocks.push_back(d.first);
    const int first = c.damaged.empty() ? -1 : c.damaged.front().first;
    const std::string expected =
        c.salvage ? book.TextWithout(damagedBlocks) : book.TextWithout({}, first < 0 ? kBlockCount : first);
    for (unsigned workers : WorkerCounts()) {
      for (bool toFile : {true, false}) {  // false: read and inflate only, as a test run does
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(workers) + " workers" + (toFile ? "" : ", no target"));
        std::remove(textPath.c_str());
        ConvertTarget target;
        if (toFile) target.path = textPath.c_str();
        ConvertOptions options;
        options.salvage = c.salvage;
        options.blockWorkers = workers;
        const ConvertDetails got = ConvertEbk2Book(bookPath.c_str(), target, options);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.fault, c.fault);
        EXPECT_EQ(got.step, first < 0 ? ConvertStep::None : ConvertStep::Block);
        EXPECT_EQ(got.blockIndex, first);
        EXPECT_EQ(got.blockCount, kBlockCount);
        EXPECT_EQ(got.damagedBlocks, damagedBlocks);
        EXPECT_EQ(got.textBytes, expected.size());
        if (toFile) {
          EXPECT_TRUE(ReadFile(textPath) == kUtf16LeBom + expected) << "the text differs from the blocks kept";
        } else {
          EXPECT_FALSE(testsupport::FileExists(textPath));
        }
      }
    }
  }
}

// UTF-8 is written by the one writing thread: a surrogate pair cut by a block boundary is joined,
// and one cut by a damaged block ends as U+FFFD, whatever thread inflated either half.
TEST(BlockWorkers, SurrogatePairAcrossBlocksIsJoinedOrEndedAsByOneThread) {
  const std::string high("\x3D\xD8", 2);  // U+1F600 is D83D DE00
  const std::string low("\x00\xDE", 2);
  std::vector<std::string> packed;
  std::string utf8Whole;
  for (int i = 0; i < 40; ++i) {
    std::string block = Utf16Le("第" + std::to_string(i) + "块");
    packed.push_back(Deflate(i % 2 == 0 ? block + high : low + block));
  }
  packed[21] = enginetest::FlipLastByte(packed[21]);
  BookSpec recipe;
  recipe.packedBlocks = packed;
  TempDir dir;
  WriteFile(dir / "book.ebk2", BuildBook(recipe));
  std::string one;
  for (unsigned workers : WorkerCounts()) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    const std::string textPath = dir / ("book" + std::to_string(workers) + ".txt");
    ConvertTarget target;
    target.path = textPath.c_str();
    ConvertOptions options;
    options.salvage = true;
    options.encoding = TextEncoding::Utf8;
    options.blockWorkers = workers;
    const ConvertDetails got = ConvertEbk2Book((dir / "book.ebk2").c_str(), target, options);
    EXPECT_EQ(got.damagedBlocks, std::vector<int>{21});
    EXPECT_EQ(got.unpairedSurrogates, 1u);  // the high half before block 21
    const std::string text = ReadFile(textPath);
    EXPECT_NE(text.find("\xF0\x9F\x98\x80"), std::string::npos);
    if (workers == 1) one = text;
    EXPECT_TRUE(text == one);
  }
}

// Helpers transcode each block on their own, as if the text before it ended on a whole code point;
// the writer must take that only when it did. Blocks that end inside a surrogate pair or on an odd
// byte, blocks that start with a lone low half, and a damaged block between them must give the
// bytes and counts of one thread, in both encodings that transcode.
TEST(BlockWorkers, TranscodedTextOfEveryWorkerCountIsOneThreads) {
  const std::string high("\x3D\xD8", 2);
  const std::string low("\x00\xDE", 2);
  std::vector<std::string> packed;
  for (int i = 0; i < 120; ++i) {
    std::string block = Utf16Le("〔" + std::to_string(i) + "〕" + std::string(testsupport::SampleChineseText()));
    if (i % 13 == 0) block = low + block;
    if (i % 7 == 3) block += high;
    if (i % 11 == 5) block += 'x';  // odd length: every later byte pairs across the block's end
    packed.push_back(Deflate(block));
  }
  packed[60] = enginetest::FlipLastByte(packed[60]);
  BookSpec recipe;
  recipe.packedBlocks = packed;
  TempDir dir;
  WriteFile(dir / "book.ebk2", BuildBook(recipe));
  for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Gb18030}) {
    std::string one;
    ConvertDetails oneDetails;
    for (unsigned workers : WorkerCounts()) {
      SCOPED_TRACE(std::to_string(workers) + " workers, encoding " + std::to_string(static_cast<int>(encoding)));
      const std::string textPath = dir / ("book" + std::to_string(workers) + ".txt");
      ConvertTarget target;
      target.path = textPath.c_str();
      ConvertOptions options;
      options.salvage = true;
      options.encoding = encoding;
      options.blockWorkers = workers;
      const ConvertDetails got = ConvertEbk2Book((dir / "book.ebk2").c_str(), target, options);
      EXPECT_EQ(got.damagedBlocks, std::vector<int>{60});
      const std::string text = ReadFile(textPath);
      if (workers == 1) {
        one = text;
        oneDetails = got;
        EXPECT_GT(got.unpairedSurrogates, 0u);
        EXPECT_GT(got.oddBytes, 0u);
      }
      EXPECT_TRUE(text == one) << "the text differs from one thread's";
      EXPECT_EQ(got.unpairedSurrogates, oneDetails.unpairedSurrogates);
      EXPECT_EQ(got.oddBytes, oneDetails.oddBytes);
      EXPECT_EQ(got.textBytes, oneDetails.textBytes);
    }
  }
}

}  // namespace
