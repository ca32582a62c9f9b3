// Files that are no EBK2 book, named as books: each line says so, with a guess of what the file is,
// while a real book cut short or damaged keeps its own words.
#include "tests/cli/cli_fixture.h"

#include <zlib.h>

namespace {

// A zlib stream of data made with a preset dictionary, which no book can supply.
std::string PackWithDictionary(const std::string& data) {
  z_stream z{};
  deflateInit(&z, 6);
  const std::string dictionary = "道可道非常道";
  deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST_F(CliTest, AFileThatIsNoBookIsCalledSoWithAGuessOfWhatItIs) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13);
  for (int i = 0; jpeg.size() < 5000; ++i) jpeg += static_cast<char>(i * 37 + 11);
  jpeg[88] = jpeg[89] = jpeg[90] = jpeg[91] = 1;  // counts that are not negative, a size past the end
  jpeg[80] = jpeg[81] = jpeg[82] = jpeg[83] = 0x40;
  std::string text;
  while (text.size() < 400) text += "Chapter one. It was a bright cold day in April.\n";
  testsupport::BookSpec book;
  book.blocks = testsupport::SplitBlocks(testsupport::Utf16Le("学而时习之，不亦说乎？"), 8);
  const std::string bookBytes = testsupport::BuildBook(book);
  testsupport::BookSpec dictionary;
  dictionary.packedBlocks = std::vector<std::string>{testsupport::Deflate(testsupport::Utf16Le("甲")),
                                                     PackWithDictionary(testsupport::Utf16Le("乙"))};
  const std::vector<Case> cases = {
      {"photo", jpeg, "not an EBK2 book: the index is not zlib data (it looks like a JPEG image)"},
      {"paper", "%PDF-1.4\n" + text, "not an EBK2 book: the index is not zlib data (it looks like a PDF document)"},
      {"notes", text, "not an EBK2 book: the index is not zlib data (it looks like plain text)"},
      {"converted", "\xFF\xFE" + testsupport::Utf16Le(text),
       "not an EBK2 book: the index is not zlib data (it looks like UTF-16 text)"},
      {"empty", "", "not an EBK2 book: the file is empty"},
      {"cut", bookBytes.substr(0, 110), "the file ends inside the index (the book is cut short)"},
      {"dictionary", testsupport::BuildBook(dictionary),
       "block 2 of 2 asks for a preset dictionary, which no EBK2 book has (the book is damaged)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = InDir(std::string(c.name) + ".ebk2");
    WriteBytes(path, c.bytes);
    const auto run = Run({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(FirstLine(run.err), "pagewisp-cli: " + path + ": " + c.reason);
    EXPECT_FALSE(Exists(InDir(std::string(c.name) + ".txt")));
  }
}

}  // namespace
