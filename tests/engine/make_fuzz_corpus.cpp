// Writes the fuzzers' small seed corpora from the engine's test books.
//   make_fuzz_corpus FUZZ_CORPUS_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/engine/damaged_books.h"
#include "tests/support/ebk2_builder.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_corpus FUZZ_CORPUS_FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path books = root / "fuzz_convert", streams = root / "fuzz_inflate_differential";
  // The detailed conversion leaves damaged blocks out: books with one damaged block, and one with two.
  const fs::path salvaged = root / "fuzz_convert_book";
  fs::create_directories(books);
  fs::create_directories(streams);
  fs::create_directories(salvaged);
  // Seeds stay small: the fuzzers grow them.
  constexpr std::size_t kLargest = 4096;

  std::vector<enginetest::BookCase> cases = enginetest::DamagedBooks();
  for (auto& c : enginetest::EdgeBooks()) cases.push_back(std::move(c));
  for (const auto& c : cases)
    if (c.bytes.size() <= kLargest) testsupport::WriteFile((books / (c.name + ".ebk2")).string(), c.bytes);
  for (const auto& c : cases)
    if (c.bytes.size() <= kLargest && (c.step == ConvertStep::Block || c.expected == CONVERT_OK))
      testsupport::WriteFile((salvaged / (c.name + ".ebk2")).string(), c.bytes);
  {
    std::vector<std::string> packed;
    for (const char* line : {"甲", "乙", "丙", "丁"}) packed.push_back(testsupport::Deflate(testsupport::Utf16Le(line)));
    packed[1] = enginetest::FlipLastByte(packed[1]);
    packed[2] = packed[2].substr(0, 4);
    testsupport::BookSpec recipe;
    recipe.packedBlocks = packed;
    testsupport::WriteFile((salvaged / "TwoDamagedBlocks.ebk2").string(), testsupport::BuildBook(recipe));
  }

  // Differential input: byte 0 picks the capacity, byte 1 whether the rest is raw deflate data
  // that gets a zlib wrapper, then the stream.
  const std::string text = testsupport::Utf16Le(testsupport::SampleChineseText());
  for (int level : {0, 1, 6, 9}) {
    const std::string packed = testsupport::Deflate(text, level);
    testsupport::WriteFile((streams / ("zlib-level" + std::to_string(level))).string(), std::string("\x04\x00", 2) + packed);
  }
  testsupport::WriteFile((streams / "raw-deflate").string(), std::string("\x04\x01", 2) + enginetest::Pack(text, -15));
  testsupport::WriteFile((streams / "empty-stream").string(), std::string("\x00\x00", 2) + testsupport::Deflate(""));
  testsupport::WriteFile((streams / "gzip").string(), std::string("\x04\x00", 2) + enginetest::Pack(text, 31));
  std::printf("wrote %s\n", root.string().c_str());
  return 0;
}
