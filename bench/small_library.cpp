// pagewisp-small-library: a library of many small books in many folders, for the stage of small
// books (bench/small_books_bench.sh). Made once and kept: books already there are left as they are.
//   pagewisp-small-library FOLDER BOOKS FOLDERS TEXT_BYTES [TEXT_FILE]
// FOLDER/dNN/bNNNN.ebk2, BOOKS in all spread evenly over FOLDERS folders, each of TEXT_BYTES bytes
// of UTF-16LE text (real Chinese text from TEXT_FILE when given, else generated) in one block.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/text_corpus.h"
#include "tests/support/ebk2_builder.h"

namespace {

std::string Numbered(const char* prefix, std::size_t n, int width) {
  std::string digits = std::to_string(n);
  if (digits.size() < static_cast<std::size_t>(width)) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return prefix + digits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: pagewisp-small-library FOLDER BOOKS FOLDERS TEXT_BYTES [TEXT_FILE]\n");
    return 2;
  }
  try {
    const std::filesystem::path root = argv[1];
    const std::size_t books = std::strtoul(argv[2], nullptr, 10);
    const std::size_t folders = std::strtoul(argv[3], nullptr, 10);
    const std::size_t textBytes = std::strtoul(argv[4], nullptr, 10) & ~std::size_t{1};
    if (books == 0 || folders == 0 || textBytes == 0 || textBytes > 65536) throw std::runtime_error("bad sizes");
    const TextCorpus corpus(argc == 6 ? argv[5] : "");
    std::size_t made = 0;
    for (std::size_t i = 0; i < books; ++i) {
      const std::filesystem::path folder = root / Numbered("d", i % folders, 2);
      const std::filesystem::path book = folder / (Numbered("b", i / folders, 4) + ".ebk2");
      if (std::filesystem::exists(book)) continue;
      std::filesystem::create_directories(folder);
      testsupport::BookSpec recipe;
      recipe.blocks = testsupport::SplitBlocks(corpus.Slice(static_cast<std::uint64_t>(i) * textBytes, textBytes));
      testsupport::WriteFile(book.string(), testsupport::BuildBook(recipe));
      ++made;
    }
    if (made > 0) std::fprintf(stderr, "pagewisp-small-library: made %zu books in %s\n", made, argv[1]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pagewisp-small-library: %s\n", error.what());
    return 1;
  }
}
