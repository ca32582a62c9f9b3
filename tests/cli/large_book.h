// A large book for runs that must still be under way when the test acts on them.
#ifndef PAGEWISP_TESTS_CLI_LARGE_BOOK_H
#define PAGEWISP_TESTS_CLI_LARGE_BOOK_H

#include <cstddef>
#include <string>

#include "tests/support/ebk2_builder.h"

// The sample text repeated to at least utf8Bytes of UTF-8, in blocks packed at the fastest level:
// converting many copies takes a while, making the book takes the test little.
struct LargeBook {
  std::string utf16;  // its text, without a byte-order mark
  testsupport::BookSpec recipe;
};

inline LargeBook LargeBookOf(std::size_t utf8Bytes) {
  std::string text;
  while (text.size() < utf8Bytes) text += testsupport::SampleChineseText();
  LargeBook book;
  book.utf16 = testsupport::Utf16Le(text);
  book.recipe.blocks = testsupport::SplitBlocks(book.utf16);
  book.recipe.compressionLevel = 1;
  return book;
}

#endif
