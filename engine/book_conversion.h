// One book converted with everything a caller may want to know about how it went: where it failed,
// why, in words a user understands, and the operating system's own error. ConvertEbk2File
// (engine/converter.h) is this with a target file, UTF-16LE and no salvage, reduced to its code.
#ifndef PAGEWISP_ENGINE_BOOK_CONVERSION_H
#define PAGEWISP_ENGINE_BOOK_CONVERSION_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/convert_result.h"
#include "engine/converter.h"  // TextEncoding

// Where the text goes.
struct ConvertTarget {
  // Created or replaced ("wb"). Null for the two other kinds below.
  const char* path = nullptr;
  // Written to and flushed, never closed (standard output, a temporary file the caller made).
  // Used when path is null.
  std::FILE* stream = nullptr;
  // The stream is a file its caller has just created (a temporary file), so it cannot be the book.
  bool streamIsNew = false;
  // Where the text will finally stand when path or stream is a temporary file: a book found there
  // is refused as SameFile, as it is at path. Optional.
  const char* finalPath = nullptr;
  // With neither path nor stream, every block is read and inflated and nothing is written (a test).
};

struct ConvertOptions {
  TextEncoding encoding = TextEncoding::Utf16Le;
  // Leave out the blocks that do not read or inflate, go on with the next, and list them in
  // damagedBlocks; the result is then the first damaged block's code. A header or an index that
  // cannot be read cannot be salvaged. A target that cannot be written ends the conversion all
  // the same, and then its failure (WriteTarget) is reported, with the blocks left out before it.
  bool salvage = false;
  // Threads that inflate the book's blocks while this one reads them and writes their text, in
  // table order: the same text and details as with 1, which converts on the calling thread alone.
  // Memory stays bounded (a window of a few blocks per helper).
  unsigned blockWorkers = 1;
};

struct ConvertDetails {
  ConvertResult result = CONVERT_OK;  // exactly what ConvertEbk2File returns for the same case
  ConvertStep step = ConvertStep::None;
  ConvertFault fault = ConvertFault::None;
  int blockIndex = -1;                // with ConvertStep::Block: the failing block, from 0
  int blockCount = 0;                 // blocks the index lists, once the header was read
  int systemError = 0;                // errno, or GetLastError() on Windows; 0 when none applies
  std::uint64_t textBytes = 0;        // UTF-16LE text bytes inflated and written, or that a test
                                      // run would write (byte-order mark not counted)
  std::vector<int> damagedBlocks;     // with salvage: the blocks left out, from 0, in order
  // With a UTF-8 encoding, what of the text was not well-formed UTF-16 and went out as U+FFFD:
  // surrogates without their other half, and a byte left over from a block chain of odd length.
  std::uint64_t unpairedSurrogates = 0;
  std::uint64_t oddBytes = 0;
  // When the header or the index shows the file may be no book at all (it ends inside the header,
  // counts negatively, or no zlib stream stands where the index should): what its first bytes
  // suggest it is instead. A guess; Unknown otherwise.
  FileKind looksLike = FileKind::Unknown;
};

// Never throws (an allocation failure of damagedBlocks is reported as OutOfMemory).
ConvertDetails ConvertEbk2Book(const char* sourcePath, const ConvertTarget& target,
                               const ConvertOptions& options = {});

#endif
