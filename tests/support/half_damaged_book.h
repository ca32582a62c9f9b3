// A book whose first half converts and whose second fails: what a failing book leaves is then told
// apart from what a book that never opened leaves.
#ifndef PAGEWISP_TESTS_SUPPORT_HALF_DAMAGED_BOOK_H
#define PAGEWISP_TESTS_SUPPORT_HALF_DAMAGED_BOOK_H

#include <string>

#include "tests/support/ebk2_builder.h"

namespace testsupport {

// Two blocks, 学而 and 时习; the second fails its checksum (its last packed byte is changed).
inline std::string HalfDamagedBook() {
  BookSpec recipe;
  recipe.blocks = {Utf16Le("学而"), Utf16Le("时习")};
  std::string bytes = BuildBook(recipe);
  const auto blocks = LocateBlocks(bytes);
  bytes[blocks[1].filePosition + blocks[1].packedSize - 1] ^= 0x55;
  return bytes;
}

}  // namespace testsupport

#endif
