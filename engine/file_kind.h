// Guessing what a file that is no EBK2 book is instead, so that a message can say so.
#ifndef PAGEWISP_ENGINE_FILE_KIND_H
#define PAGEWISP_ENGINE_FILE_KIND_H

#include <cstddef>
#include <span>

#include "engine/convert_result.h"

class BookFile;

namespace engine_detail {

// Bytes of a file's start that the guess looks at.
inline constexpr std::size_t kFileKindSniffSize = 256;

// What the first bytes of a file (up to kFileKindSniffSize of them, all there are when the file is
// shorter) say it is: a magic number of a common format, a UTF-16 byte-order mark, or bytes that
// read as text. Unknown otherwise.
FileKind GuessFileKind(std::span<const unsigned char> start) noexcept;

// The first bytes of an open file, read again from position 0.
struct FileStart {
  unsigned char bytes[kFileKindSniffSize];
  std::size_t length = 0;  // how many of them the file has
  bool readable = false;   // false when the file could not be read again: nothing is known
};
FileStart ReadFileStart(BookFile& source) noexcept;

}  // namespace engine_detail

#endif
