#include "engine/ebk2_format.h"

#include <zlib.h>

#include <cstring>
#include <optional>

#include "engine/byte_buffer.h"
#include "engine/ebk2_read_scratch.h"
#include "engine/file_platform.h"

static_assert(sizeof(Ebk2ChapterEntry) == EBK2_CHAPTER_ENTRY_SIZE, "chapter records are copied as they are");

namespace {

// Where an empty stream is read from: zlib wants a valid pointer even for no bytes.
const unsigned char kNothing = 0;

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
bool FileHolds(std::FILE* source, std::uint64_t position, std::uint64_t length) {
  std::int64_t size = engine_detail::RegularFileSize(source);
  return size < 0 || position + length <= static_cast<std::uint64_t>(size);
}

bool ReadWhole(std::FILE* source, unsigned char* into, std::size_t length) {
  return length == 0 || std::fread(into, 1, length, source) == length;
}

}  // namespace

ConvertResult ReadEbk2Header(std::FILE* source, Ebk2Header* header) {
  unsigned char raw[EBK2_HEADER_SIZE];
  if (!engine_detail::SeekFromStart(source, 0) || !ReadWhole(source, raw, sizeof raw)) return CONVERT_ERR_READ;
  header->indexPackedSize = LoadU32(raw + 80);
  header->chapterCount = LoadI16(raw + 88);
  header->blockCount = LoadI16(raw + 90);
  return CONVERT_OK;
}

ConvertResult ReadEbk2Index(std::FILE* source, const Ebk2Header& header, Ebk2ChapterEntry* chapters,
                            Ebk2BlockEntry* blocks, Ebk2ReadScratch* scratch) {
  // Signed arithmetic on purpose: a negative size is what a negative count asks for.
  const long chapterBytes = 72L * header.chapterCount;
  const long expected = chapterBytes + 8L * header.blockCount;
  if (expected < 0) return CONVERT_ERR_MEMORY;

  std::optional<Ebk2ReadScratch> ownScratch;
  if (!scratch) scratch = &ownScratch.emplace();

  const std::uint32_t packedSize = header.indexPackedSize;
  if (!FileHolds(source, EBK2_HEADER_SIZE, packedSize)) return CONVERT_ERR_READ;
  engine_detail::ByteBuffer packed;
  engine_detail::ByteBuffer index;
  // One byte more than expected tells an index that is too long from one that fits exactly,
  // also when the expected size is 0.
  const std::size_t capacity = static_cast<std::size_t>(expected) + 1;
  bool packedOk = packed.Reserve(packedSize);
  bool indexOk = index.Reserve(capacity);
  if (!packedOk || !indexOk) return CONVERT_ERR_MEMORY;
  if (!ReadWhole(source, packed.data(), packedSize)) return CONVERT_ERR_READ;

  std::size_t produced = capacity;
  const unsigned char* stream = packedSize ? packed.data() : &kNothing;
  ConvertResult rc = MapZlibResult(scratch->inflater.Uncompress(index.data(), &produced, stream, packedSize));
  if (rc != CONVERT_OK) return rc;
  if (produced > static_cast<std::size_t>(expected)) return CONVERT_ERR_MEMORY;  // as if the buffer overflowed
  if (produced < static_cast<std::size_t>(expected)) return CONVERT_ERR_DATA;    // the tables are incomplete
  // A negative count can still give a size of 0 or more; neither table can then be placed in it.
  if (header.chapterCount < 0 || header.blockCount < 0) return CONVERT_ERR_DATA;

  if (chapters && chapterBytes > 0) std::memcpy(chapters, index.data(), static_cast<std::size_t>(chapterBytes));
  if (blocks) {
    const unsigned char* at = index.data() + chapterBytes;
    for (int i = 0; i < header.blockCount; ++i, at += EBK2_BLOCK_ENTRY_SIZE) {
      blocks[i].offset = LoadU32(at);
      blocks[i].packedSize = LoadU32(at + 4);
    }
  }
  return CONVERT_OK;
}

ConvertResult ReadEbk2Block(std::FILE* source, const Ebk2Header& header, const Ebk2BlockEntry& entry,
                            unsigned char* text, std::size_t* textLength, Ebk2ReadScratch* scratch) {
  std::optional<Ebk2ReadScratch> ownScratch;
  if (!scratch) scratch = &ownScratch.emplace();

  // Cannot overflow: at most 104 + 2 × (2^32 - 1).
  const std::uint64_t position =
      std::uint64_t{EBK2_HEADER_SIZE} + header.indexPackedSize + std::uint64_t{entry.offset};
  if (!FileHolds(source, position, entry.packedSize)) return CONVERT_ERR_READ;
  if (!scratch->packed.Reserve(entry.packedSize)) return CONVERT_ERR_MEMORY;
  if (!engine_detail::SeekFromStart(source, position) || !ReadWhole(source, scratch->packed.data(), entry.packedSize))
    return CONVERT_ERR_READ;

  const unsigned char* packed = entry.packedSize ? scratch->packed.data() : &kNothing;
  std::size_t produced = *textLength;
  int rc = scratch->inflater.Uncompress(text, &produced, packed, entry.packedSize);
  if (rc == Z_OK) *textLength = produced;
  return MapZlibResult(rc);
}
