// Long books: a failure late in the book, or a target that fills up mid-book, must end the
// conversion exactly as writing each block before reading the next one does, whatever the
// converter does to keep its reads, inflating and writes apart.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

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

// Long enough that any work kept in flight beside the block being read (a write, a read ahead) lies
// well inside the book.
constexpr int kBlockCount = 24;
const std::string kFffd = "\xEF\xBF\xBD";
const std::string kHighSurrogate("\x40\xD8", 2);
const std::string kLowSurrogate("\x00\xDC", 2);

enum class Damage { ChecksumMismatch, StreamEndsEarly };

// kBlockCount blocks of a few KiB, each starting with its number. Around the first damaged block
// the text is cut inside a surrogate pair, so that UTF-8 shows whether the half before the
// damage was ended as it must be (U+FFFD) and not joined to the half after it.
struct LongBook {
  std::vector<std::string> blocks;  // UTF-16LE
  std::vector<std::string> utf8;    // what each block becomes in UTF-8, the cut pair included
  std::string bytes;

  std::string Utf16Of(const std::vector<int>& kept) const {
    std::string text;
    for (int i : kept) text += blocks[i];
    return text;
  }
  std::string Utf8Of(const std::vector<int>& kept) const {
    std::string text;
    for (int i : kept) text += utf8[i];
    return text;
  }
};

LongBook MakeLongBook(const std::vector<std::pair<int, Damage>>& damaged) {
  LongBook book;
  for (int i = 0; i < kBlockCount; ++i) {
    std::string text = "〔" + std::to_string(i) + "〕";
    for (int r = 0; r < 6; ++r) text += testsupport::SampleChineseText();
    book.utf8.push_back(text);
    book.blocks.push_back(Utf16Le(text));
  }
  if (!damaged.empty()) {
    const int first = damaged.front().first;
    if (first > 0) {
      book.blocks[first - 1] += kHighSurrogate;
      book.utf8[first - 1] += kFffd;
    }
    if (first + 1 < kBlockCount) {
      book.blocks[first + 1] = kLowSurrogate + book.blocks[first + 1];
      book.utf8[first + 1] = kFffd + book.utf8[first + 1];
    }
  }
  std::vector<std::string> packed;
  for (const std::string& block : book.blocks) packed.push_back(Deflate(block));
  for (const auto& [index, damage] : damaged) {
    packed[index] = damage == Damage::ChecksumMismatch ? enginetest::FlipLastByte(packed[index])
                                                       : packed[index].substr(0, packed[index].size() / 2);
  }
  BookSpec recipe;
  recipe.packedBlocks = packed;
  book.bytes = BuildBook(recipe);
  return book;
}

std::vector<int> BlocksBefore(int end) {
  std::vector<int> kept;
  for (int i = 0; i < end; ++i) kept.push_back(i);
  return kept;
}

ConvertTarget ToPath(const std::string& path) {
  ConvertTarget target;
  target.path = path.c_str();
  return target;
}

ConvertDetails Convert(const std::string& source, const ConvertTarget& target, bool salvage, TextEncoding encoding,
                       unsigned blockWorkers = 1) {
  ConvertOptions options;
  options.salvage = salvage;
  options.encoding = encoding;
  options.blockWorkers = blockWorkers;
  return ConvertEbk2Book(source.c_str(), target, options);
}

struct LateFailureCase {
  const char* name;
  std::vector<std::pair<int, Damage>> damaged;
  bool salvage;
  std::vector<int> kept;  // the blocks whose text the target holds
};

// The first damaged block is reported, the text stops before it (or, with salvage, leaves out
// every damaged block) and nothing of a block after the failure slips into the target.
TEST(LongBookFailure, LateDamagedBlockEndsTextAsWhenWrittenInTurn) {
  std::vector<int> allButMiddleAndLast;
  for (int i = 0; i < kBlockCount - 1; ++i)
    if (i != kBlockCount / 2) allButMiddleAndLast.push_back(i);
  const std::vector<LateFailureCase> cases = {
      {"last block", {{kBlockCount - 1, Damage::ChecksumMismatch}}, false, BlocksBefore(kBlockCount - 1)},
      {"next to last", {{kBlockCount - 2, Damage::ChecksumMismatch}}, false, BlocksBefore(kBlockCount - 2)},
      {"middle, then last, stopping",
       {{kBlockCount / 2, Damage::ChecksumMismatch}, {kBlockCount - 1, Damage::StreamEndsEarly}},
       false,
       BlocksBefore(kBlockCount / 2)},
      {"middle, then last, salvaged",
       {{kBlockCount / 2, Damage::ChecksumMismatch}, {kBlockCount - 1, Damage::StreamEndsEarly}},
       true,
       allButMiddleAndLast},
  };
  TempDir dir;
  for (const LateFailureCase& c : cases) {
    const LongBook book = MakeLongBook(c.damaged);
    WriteFile(dir / "book.ebk2", book.bytes);
    std::vector<int> damagedBlocks;
    if (c.salvage)
      for (const auto& d : c.damaged) damagedBlocks.push_back(d.first);
    for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf8}) {
      SCOPED_TRACE(std::string(c.name) + (encoding == TextEncoding::Utf8 ? ", UTF-8" : ", UTF-16LE"));
      const ConvertDetails got = Convert(dir / "book.ebk2", ToPath(dir / "book.txt"), c.salvage, encoding);
      EXPECT_EQ(got.result, CONVERT_ERR_DATA);
      EXPECT_EQ(got.step, ConvertStep::Block);
      EXPECT_EQ(got.fault, ConvertFault::ChecksumMismatch);
      EXPECT_EQ(got.blockIndex, c.damaged.front().first);
      EXPECT_EQ(got.blockCount, kBlockCount);
      EXPECT_EQ(got.damagedBlocks, damagedBlocks);
      EXPECT_EQ(got.textBytes, book.Utf16Of(c.kept).size());
      EXPECT_EQ(ReadFile(dir / "book.txt"),
                encoding == TextEncoding::Utf8 ? book.Utf8Of(c.kept) : kUtf16LeBom + book.Utf16Of(c.kept));
    }
  }
}

// A book cut inside its last block: a read failure, reported after every earlier block was written.
TEST(LongBookFailure, BookCutInLastBlockKeepsEveryEarlierBlockOnFileAndStream) {
  const LongBook whole = MakeLongBook({});
  const std::string cut = whole.bytes.substr(0, whole.bytes.size() - 10);
  const std::string earlier = kUtf16LeBom + whole.Utf16Of(BlocksBefore(kBlockCount - 1));
  TempDir dir;
  WriteFile(dir / "book.ebk2", cut);
  const std::string textPath = dir / "book.txt";
  for (bool onStream : {false, true}) {
    SCOPED_TRACE(onStream ? "stream" : "file");
    std::FILE* stream = onStream ? std::fopen(textPath.c_str(), "wb") : nullptr;
    ConvertTarget target = ToPath(textPath);
    if (onStream) {
      ASSERT_NE(stream, nullptr);
      target = ConvertTarget{};
      target.stream = stream;
    }
    const ConvertDetails got = Convert(dir / "book.ebk2", target, false, TextEncoding::Utf16Le);
    EXPECT_EQ(got.result, CONVERT_ERR_READ);
    EXPECT_EQ(got.step, ConvertStep::Block);
    EXPECT_EQ(got.fault, ConvertFault::FileEndsEarly);
    EXPECT_EQ(got.blockIndex, kBlockCount - 1);
    EXPECT_EQ(got.textBytes, earlier.size() - kUtf16LeBom.size());
    EXPECT_EQ(ReadFile(textPath), earlier) << "not flushed, or a block missing";
    if (stream) {
      EXPECT_EQ(std::fclose(stream), 0) << "the lent stream was closed";
    }
  }
}

#ifndef _WIN32

// A file size limit of the process makes the target fill up at a chosen byte, as a disk would.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

private:
  rlimit saved_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool set_ = false;
};

// Where in its block the target fills up. Before the last byte: the block's end is what the writer
// keeps back to write whole pages, and it must still count as cut.
enum class FullAt { Start, Halfway, LastByte };

struct FullMidBookCase {
  const char* name;
  std::vector<std::pair<int, Damage>> damaged;
  bool salvage;
  int fullInBlock;  // the block whose write meets the full target
  FullAt at;
  ConvertStep step;     // what is reported
  std::vector<int> damagedBlocks;
};

// A write that fails ends the conversion there, and a block after it is neither reported damaged
// nor written; a damaged block before it is still listed with salvage, and without salvage the
// damage comes first and the full target is never met. The same when a writer thread of its own
// writes the text while others inflate.
TEST(LongBookFailure, TargetFillingUpMidBookIsWriteFailureBeforeAnyLaterBlock) {
  const int k = kBlockCount / 2;
  using enum FullAt;
  const std::vector<FullMidBookCase> cases = {
      {"full halfway through a block", {}, false, k, Halfway, ConvertStep::WriteTarget, {}},
      {"full at a block's start", {}, false, k, Start, ConvertStep::WriteTarget, {}},
      {"full before a block's last byte", {}, false, k, LastByte, ConvertStep::WriteTarget, {}},
      {"full before the last byte of the last block", {}, false, kBlockCount - 1, LastByte, ConvertStep::WriteTarget, {}},
      {"full before a damaged block", {{k + 1, Damage::ChecksumMismatch}}, true, k, Halfway, ConvertStep::WriteTarget, {}},
      {"full before the last byte before a damaged block", {{k + 1, Damage::ChecksumMismatch}}, true, k, LastByte,
       ConvertStep::WriteTarget, {}},
      {"full after a salvaged block", {{k - 3, Damage::ChecksumMismatch}}, true, k, Halfway, ConvertStep::WriteTarget, {k - 3}},
      {"full just after a salvaged block", {{k, Damage::ChecksumMismatch}}, true, k + 1, Start, ConvertStep::WriteTarget, {k}},
      {"damaged before full", {{k - 3, Damage::ChecksumMismatch}}, false, k, Halfway, ConvertStep::Block, {}},
  };
  TempDir dir;
  for (const FullMidBookCase& c : cases) for (unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(workers) + " block workers");
    const LongBook book = MakeLongBook(c.damaged);
    WriteFile(dir / "book.ebk2", book.bytes);
    std::vector<int> written;
    for (int i = 0; i < c.fullInBlock; ++i) {
      bool isDamaged = false;
      for (const auto& d : c.damaged) isDamaged = isDamaged || d.first == i;
      if (!isDamaged) written.push_back(i);
    }
    const std::string before = kUtf16LeBom + book.Utf16Of(written);
    const std::size_t blockSize = book.blocks[c.fullInBlock].size();
    const std::size_t limit = before.size() + (c.at == Start ? 0 : c.at == Halfway ? blockSize / 2 : blockSize - 1);
    std::remove((dir / "book.txt").c_str());
    ConvertDetails got;
    {
      FileSizeLimit full(limit);
      if (!full.set()) GTEST_SKIP() << "the file size limit cannot be set";
      got = Convert(dir / "book.ebk2", ToPath(dir / "book.txt"), c.salvage, TextEncoding::Utf16Le, workers);
    }
    EXPECT_EQ(got.step, c.step);
    EXPECT_EQ(got.damagedBlocks, c.damagedBlocks);
    const std::string kept = ReadFile(dir / "book.txt");
    if (c.step == ConvertStep::WriteTarget) {
      EXPECT_EQ(got.result, CONVERT_ERR_WRITE);
      EXPECT_EQ(got.fault, ConvertFault::SystemError);
      EXPECT_EQ(got.systemError, EFBIG);
      EXPECT_EQ(got.blockIndex, -1);
      EXPECT_EQ(got.textBytes, before.size() - kUtf16LeBom.size());
      EXPECT_EQ(kept.size(), limit);
      EXPECT_EQ(kept, before + book.blocks[c.fullInBlock].substr(0, limit - before.size()));
    } else {
      EXPECT_EQ(got.result, CONVERT_ERR_DATA);
      EXPECT_EQ(got.blockIndex, c.damaged.front().first);
      EXPECT_EQ(kept, kUtf16LeBom + book.Utf16Of(BlocksBefore(c.damaged.front().first)));
    }
  }
}

// /dev/full refuses the text as soon as the stream's buffer is written out; salvage must not go on
// to list the damaged block at the end, whichever thread writes.
TEST(LongBookFailure, FullDeviceStreamStopsBeforeDamagedLastBlockIsListed) {
  if (!testsupport::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const LongBook book = MakeLongBook({{kBlockCount - 1, Damage::ChecksumMismatch}});
  TempDir dir;
  WriteFile(dir / "book.ebk2", book.bytes);
  for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf8}) for (unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(workers) + " block workers");
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    ConvertTarget target;
    target.stream = full;
    const ConvertDetails got = Convert(dir / "book.ebk2", target, true, encoding, workers);
    EXPECT_EQ(got.result, CONVERT_ERR_WRITE);
    EXPECT_EQ(got.step, ConvertStep::WriteTarget);
    EXPECT_EQ(got.systemError, ENOSPC);
    EXPECT_TRUE(got.damagedBlocks.empty());
    std::fclose(full);
  }
}

#endif

}  // namespace
