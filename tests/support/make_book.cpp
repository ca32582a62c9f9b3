// make_book: writes an EBK2 book from a UTF-8 text file, with the test builder.
//   make_book [--block-size BYTES] TEXT_FILE BOOK_FILE
// The text is stored as UTF-16LE in blocks of at most BYTES bytes (even, default 65536).
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "tests/support/ebk2_builder.h"

int main(int argc, char** argv) {
  std::size_t blockSize = 65536;
  int next = 1;
  if (argc == 5 && std::string(argv[1]) == "--block-size") {
    blockSize = std::strtoul(argv[2], nullptr, 10);
    next = 3;
  }
  if (argc - next != 2 || blockSize < 2 || blockSize > 65536 || blockSize % 2 != 0) {
    std::cerr << "usage: make_book [--block-size BYTES] TEXT_FILE BOOK_FILE   (BYTES even, 2 to 65536)\n";
    return 2;
  }
  try {
    testsupport::BookSpec recipe;
    recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(testsupport::ReadFile(argv[next])), blockSize);
    testsupport::WriteFile(argv[next + 1], testsupport::BuildBook(recipe));
    std::cout << argv[next + 1] << ": " << recipe.blocks.size() << " blocks\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make_book: " << e.what() << "\n";
    return 1;
  }
}
