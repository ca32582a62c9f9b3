#include "engine/ebk2_format.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

#include "engine/book_file.h"
#include "engine/byte_buffer.h"
#include "engine/ebk2_block_steps.h"
#include "engine/ebk2_read_scratch.h"
#include "engine/file_platform.h"
#include "engine/index_inflater.h"
#include "engine/inflate_fault.h"

static_assert(sizeof(Ebk2ChapterEntry) == EBK2_CHAPTER_ENTRY_SIZE, "chapter records are copied as they are");

namespace {

// Where an empty stream is read from: zlib wants a valid pointer even for no bytes.
const unsigned char kNothing = 0;

// Room for index output that nobody keeps.
constexpr std::size_t kDropWindow = 64 * 1024;

std::uint32_t LoadU32(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::int16_t LoadI16(const unsigned char* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | at[1] << 8));
}

ConvertResult MapZlibResult(int rc) {
  switch (rc) {
    case Z_OK: return CONVERT_OK;
    case Z_MEM_ERROR:
    case Z_BUF_ERROR: return CONVERT_ERR_MEMORY;
    default: return CONVERT_ERR_DATA;  // Z_DATA_ERROR, and anything a zlib build might add
  }
}

// A hostile size field can ask for gigabytes; when the file cannot hold that many bytes from
// here the read is bound to come up short, so it fails as a short read without the allocation.
// A length that any block may have is taken without asking: its short read tells the same, and
// asking the file's size is a system call for every small book.
bool FileHolds(const BookFile& source, std::uint64_t position, std::uint64_t length) {
  constexpr std::uint64_t kTakenWithoutAsking = 1 << 20;
  if (length <= kTakenWithoutAsking) return true;
  std::int64_t size = source.Size();
  return size < 0 || position + length <= static_cast<std::uint64_t>(size);
}

// Reads at the book's position; a short read is failed as ReadFailed says.
engine_detail::ReadAtResult ReadWhole(BookFile& source, unsigned char* into, std::size_t length) {
  engine_detail::ClearSystemError();
  return source.Read(into, length);
}

ConvertResult Fail(ConvertResult rc, Ebk2ReadFailure* failure, ConvertFault fault, int systemError = 0) {
  if (failure) *failure = {fault, systemError};
  return rc;
}

// After a short read: the file ended, or the system could not read it.
ConvertResult ReadFailed(engine_detail::ReadAtResult read, Ebk2ReadFailure* failure) {
  if (read == engine_detail::ReadAtResult::SystemError)
    return Fail(CONVERT_ERR_READ, failure, ConvertFault::SystemError, engine_detail::LastSystemError());
  return Fail(CONVERT_ERR_READ, failure, ConvertFault::FileEndsEarly);
}

ConvertResult InflateFailed(int zlibResult, const unsigned char* packed, std::size_t packedSize,
                            Ebk2ReadFailure* failure) {
  if (failure) *failure = {engine_detail::ClassifyInflateFailure(zlibResult, packed, packedSize), 0};
  return MapZlibResult(zlibResult);
}

}  // namespace

ConvertResult ReadEbk2Header(BookFile& source, Ebk2Header* header, Ebk2ReadFailure* failure) {
  unsigned char raw[EBK2_HEADER_SIZE];
  source.Seek(0);
  if (const auto read = ReadWhole(source, raw, sizeof raw); read != engine_detail::ReadAtResult::Whole)
    return ReadFailed(read, failure);
  header->indexPackedSize = LoadU32(raw + EBK2_INDEX_PACKED_SIZE_OFFSET);
  header->chapterCount = LoadI16(raw + EBK2_CHAPTER_COUNT_OFFSET);
  header->blockCount = LoadI16(raw + EBK2_BLOCK_COUNT_OFFSET);
  return CONVERT_OK;
}

ConvertResult ReadEbk2Index(BookFile& source, const Ebk2Header& header, Ebk2ChapterEntry* chapters,
                            Ebk2BlockEntry* blocks, Ebk2ReadFailure* failure) {
  // Signed arithmetic on purpose: a negative size is what a negative count asks for.
  const long chapterBytes = static_cast<long>(EBK2_CHAPTER_ENTRY_SIZE) * header.chapterCount;
  const long expected = chapterBytes + static_cast<long>(EBK2_BLOCK_ENTRY_SIZE) * header.blockCount;
  if (expected < 0) return Fail(CONVERT_ERR_MEMORY, failure, ConvertFault::NegativeCount);

  const std::uint32_t packedSize = header.indexPackedSize;
  if (!FileHolds(source, EBK2_HEADER_SIZE, packedSize)) return Fail(CONVERT_ERR_READ, failure, ConvertFault::FileEndsEarly);

  // The index inflates as into one buffer of expected + 1 bytes: one byte more tells an index that
  // is too long from one that fits exactly, also when the expected size is 0. The chapter table
  // goes to its destination or through a small window that drops it, so the whole index is never
  // held. A negative count can still give a size of 0 or more; neither table can then be placed
  // in it, and all of it is dropped.
  const bool placeable = header.chapterCount >= 0 && header.blockCount >= 0;
  const std::size_t capacity = static_cast<std::size_t>(expected) + 1;
  const std::size_t chapterLength = placeable ? static_cast<std::size_t>(chapterBytes) : capacity;
  const std::size_t blockLength = capacity - chapterLength;  // the block table and the spare byte
  const bool keepChapters = chapters && placeable;
  const std::size_t windowRoom = keepChapters ? 0 : std::min(chapterLength, kDropWindow);
  engine_detail::ByteBuffer packed;
  engine_detail::ByteBuffer window;
  engine_detail::ByteBuffer blockTable;
  bool packedOk = packed.Reserve(packedSize);
  bool windowOk = window.Reserve(windowRoom);
  bool blockTableOk = blockTable.Reserve(blockLength);
  if (!packedOk || !windowOk || !blockTableOk) return Fail(CONVERT_ERR_MEMORY, failure, ConvertFault::OutOfMemory);
  if (const auto read = ReadWhole(source, packed.data(), packedSize); read != engine_detail::ReadAtResult::Whole)
    return ReadFailed(read, failure);

  using engine_detail::OutputRun;
  const OutputRun runs[] = {
      keepChapters ? OutputRun{reinterpret_cast<unsigned char*>(chapters), chapterLength, chapterLength}
                   : OutputRun{window.data(), windowRoom, chapterLength},
      OutputRun{blockTable.data(), blockLength, blockLength}};
  std::size_t produced = 0;
  const int zlibResult = engine_detail::InflateIntoRuns(packed.data(), packedSize, runs, &produced);
  if (zlibResult != Z_OK) return InflateFailed(zlibResult, packed.data(), packedSize, failure);
  // The codes as if the index had been inflated into one buffer of the expected size.
  const bool tooLong = produced > static_cast<std::size_t>(expected);
  const ConvertResult rc = tooLong ? CONVERT_ERR_MEMORY : CONVERT_ERR_DATA;
  if (!placeable) return Fail(rc, failure, ConvertFault::NegativeCount);
  if (tooLong) return Fail(rc, failure, ConvertFault::TooLong);
  if (produced < static_cast<std::size_t>(expected)) return Fail(rc, failure, ConvertFault::IndexTooShort);

  if (blocks) {
    const unsigned char* at = blockTable.data();
    for (int i = 0; i < header.blockCount; ++i, at += EBK2_BLOCK_ENTRY_SIZE) {
      blocks[i].offset = LoadU32(at);
      blocks[i].packedSize = LoadU32(at + 4);
    }
  }
  return CONVERT_OK;
}

namespace engine_detail {

ConvertResult ReadPackedBlock(BookFile& source, const Ebk2Header& header, const Ebk2BlockEntry& entry,
                              ByteBuffer& packed, Ebk2ReadFailure* failure) {
  // Cannot overflow: at most 104 + 2 × (2^32 - 1).
  const std::uint64_t position =
      std::uint64_t{EBK2_HEADER_SIZE} + header.indexPackedSize + std::uint64_t{entry.offset};
  if (!FileHolds(source, position, entry.packedSize)) return Fail(CONVERT_ERR_READ, failure, ConvertFault::FileEndsEarly);
  if (!packed.Reserve(entry.packedSize)) return Fail(CONVERT_ERR_MEMORY, failure, ConvertFault::OutOfMemory);
  engine_detail::ClearSystemError();
  switch (source.ReadAt(position, packed.data(), entry.packedSize)) {
    case engine_detail::ReadAtResult::Whole: return CONVERT_OK;
    case engine_detail::ReadAtResult::FileEnded: return Fail(CONVERT_ERR_READ, failure, ConvertFault::FileEndsEarly);
    case engine_detail::ReadAtResult::SystemError: break;
  }
  return Fail(CONVERT_ERR_READ, failure, ConvertFault::SystemError, engine_detail::LastSystemError());
}

ConvertResult InflatePackedBlock(Inflater& inflater, const unsigned char* packed, std::size_t packedSize,
                                 unsigned char* text, std::size_t* textLength, Ebk2ReadFailure* failure) {
  if (packedSize == 0) packed = &kNothing;
  std::size_t produced = *textLength;
  int rc = inflater.Uncompress(text, &produced, packed, packedSize);
  if (rc != Z_OK) return InflateFailed(rc, packed, packedSize, failure);
  *textLength = produced;
  return CONVERT_OK;
}

}  // namespace engine_detail

ConvertResult ReadEbk2Block(BookFile& source, const Ebk2Header& header, const Ebk2BlockEntry& entry,
                            unsigned char* text, std::size_t* textLength, Ebk2ReadScratch* scratch,
                            Ebk2ReadFailure* failure) {
  std::optional<Ebk2ReadScratch> ownScratch;
  if (!scratch) scratch = &ownScratch.emplace();
  if (ConvertResult rc = engine_detail::ReadPackedBlock(source, header, entry, scratch->packed, failure); rc != CONVERT_OK)
    return rc;
  return engine_detail::InflatePackedBlock(scratch->inflater, scratch->packed.data(), entry.packedSize, text,
                                           textLength, failure);
}
