// The EBK2 container: its records and the three steps that read a book piece by piece.
#ifndef PAGEWISP_ENGINE_EBK2_FORMAT_H
#define PAGEWISP_ENGINE_EBK2_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "engine/convert_result.h"

inline constexpr std::size_t EBK2_HEADER_SIZE = 104;
// Where the header's three fields the reader uses stand; the other bytes are not interpreted.
inline constexpr std::size_t EBK2_INDEX_PACKED_SIZE_OFFSET = 80;  // unsigned 32-bit
inline constexpr std::size_t EBK2_CHAPTER_COUNT_OFFSET = 88;      // signed 16-bit
inline constexpr std::size_t EBK2_BLOCK_COUNT_OFFSET = 90;        // signed 16-bit
inline constexpr std::size_t EBK2_CHAPTER_ENTRY_SIZE = 72;
inline constexpr std::size_t EBK2_BLOCK_ENTRY_SIZE = 8;
// Capacity of the text buffer: no block holds more text than this.
inline constexpr std::size_t BLOCK_BUFFER_SIZE = 65536;

// The fields the reader uses, decoded little-endian from the 104 header bytes.
struct Ebk2Header {
  std::uint32_t indexPackedSize = 0;  // bytes of the packed index, which begins at position 104
  std::int16_t chapterCount = 0;
  std::int16_t blockCount = 0;
};

// A chapter record is carried past uninterpreted.
struct Ebk2ChapterEntry {
  unsigned char bytes[EBK2_CHAPTER_ENTRY_SIZE];
};

struct Ebk2BlockEntry {
  std::uint32_t offset = 0;      // from the start of the block area
  std::uint32_t packedSize = 0;  // bytes of the block's zlib stream
};

class Ebk2ReadScratch;  // engine/ebk2_read_scratch.h
class BookFile;         // engine/book_file.h: the book open for reading

// Why a reading step failed, for callers that tell the user more than the code. Each step takes
// one optionally and fills it only when it fails.
struct Ebk2ReadFailure {
  ConvertFault fault = ConvertFault::None;
  int systemError = 0;  // with SystemError: errno, or the Windows error code
};

// Moves the book to position 0 and reads the header; the book then stands at 104.
ConvertResult ReadEbk2Header(BookFile& source, Ebk2Header* header, Ebk2ReadFailure* failure = nullptr);

// Reads the packed index from the current position (so it must follow ReadEbk2Header),
// inflates it and copies the chapter records and block records into the destinations that
// are given (72 × chapterCount and 8 × blockCount bytes). An index that inflates to another
// length than its two tables, or whose block table would begin before it, is refused; the
// chapter destination may then hold part of the records. The inflated index is never held
// whole. With a negative count, an index that reads and inflates still fails, as NegativeCount.
ConvertResult ReadEbk2Index(BookFile& source, const Ebk2Header& header, Ebk2ChapterEntry* chapters,
                            Ebk2BlockEntry* blocks, Ebk2ReadFailure* failure = nullptr);

// Reads one block wherever it lies and inflates it into text. textLength is the capacity of
// text on entry and the number of bytes produced on success.
// scratch (optional) lends a reusable inflater and packed-bytes buffer to the step.
ConvertResult ReadEbk2Block(BookFile& source, const Ebk2Header& header, const Ebk2BlockEntry& entry,
                            unsigned char* text, std::size_t* textLength, Ebk2ReadScratch* scratch = nullptr,
                            Ebk2ReadFailure* failure = nullptr);

#endif
