// Files that are no EBK2 book at all: the conversion says so, with a guess of what they are
// instead, while a real book cut short still reads as one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/book_conversion.h"
#include "engine/converter.h"
#include "engine/file_kind.h"
#include "tests/support/ebk2_builder.h"

namespace {

using testsupport::BookSpec;
using testsupport::TempDir;

// prefix, then filler up to size bytes.
std::string Padded(std::string prefix, std::size_t size, char filler) {
  if (prefix.size() < size) prefix.append(size - prefix.size(), filler);
  return prefix;
}

// Sets the header's three fields in bytes that are otherwise something else.
std::string WithFields(std::string bytes, std::uint32_t indexPackedSize, std::int16_t chapters, std::int16_t blocks) {
  for (int i = 0; i < 4; ++i) bytes[80 + i] = static_cast<char>(indexPackedSize >> (8 * i));
  bytes[88] = static_cast<char>(chapters), bytes[89] = static_cast<char>(static_cast<std::uint16_t>(chapters) >> 8);
  bytes[90] = static_cast<char>(blocks), bytes[91] = static_cast<char>(static_cast<std::uint16_t>(blocks) >> 8);
  return bytes;
}

std::string Jpeg(std::size_t size) { return Padded(std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), size, '\x01'); }

std::string SmallBook() {
  BookSpec recipe;
  recipe.blocks = {testsupport::Utf16Le("子曰：学而时习之，不亦说乎？")};
  return testsupport::BuildBook(recipe);
}

TEST(GuessFileKind, KnowsTheCommonFormatsByTheirFirstBytes) {
  struct Case {
    std::string start;
    FileKind kind;
  };
  const std::string zipEntry = std::string("PK\x03\x04", 4) + std::string(26, '\0');
  const std::vector<Case> cases = {
      {"", FileKind::Empty},
      {Jpeg(40), FileKind::Jpeg},
      {"\x89PNG\r\n\x1A\n\x00\x00", FileKind::Png},
      {"GIF89a\x01\x00", FileKind::Gif},
      {"GIF87a", FileKind::Gif},
      {std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), FileKind::WebP},
      {std::string("RIFF\x10\x00\x00\x00WAVEfmt ", 16), FileKind::Unknown},  // RIFF, but no picture
      {"%PDF-1.7\n%\xE2\xE3\xCF\xD3", FileKind::Pdf},
      {zipEntry + "mimetypeapplication/epub+zipPK", FileKind::Epub},
      {zipEntry + "word/document.xml", FileKind::Zip},
      {std::string("PK\x05\x06", 4) + std::string(18, '\0'), FileKind::Zip},
      {std::string("Rar!\x1A\x07\x01\x00", 8), FileKind::Rar},
      {std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8), FileKind::SevenZip},
      {std::string("\x1F\x8B\x08\x00", 4), FileKind::Gzip},
      {std::string(60, '\0') + "BOOKMOBI", FileKind::Mobi},
      {"\xFF\xFE" + testsupport::Utf16Le("论语"), FileKind::Utf16Text},
      {std::string("\xFE\xFF\x8B\xBA", 4), FileKind::Utf16Text},
      {"Chapter 1\r\n\tIt was a dark night.\f", FileKind::Text},
      {"\xEF\xBB\xBF子曰：学而时习之", FileKind::Text},  // UTF-8 with its mark
      {"\xD7\xD3\xD4\xBB", FileKind::Text},                 // code page 936 is text too
      {std::string("EBK2\x00\x00", 6), FileKind::Unknown},  // a NUL is no text
      {"text and an ESC \x1b[0m", FileKind::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.start));
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.start.data());
    EXPECT_EQ(engine_detail::GuessFileKind({bytes, c.start.size()}), c.kind);
  }
}

TEST(ConvertEbk2Book, NamesWhatAFileThatIsNoBookLooksLikeAndStillKnowsABookCutShort) {
  struct Case {
    const char* name;
    std::string bytes;
    ConvertResult result;  // what ConvertEbk2File returns, unchanged by the guess
    ConvertStep step;
    ConvertFault fault;
    FileKind looksLike;
  };
  using S = ConvertStep;
  using F = ConvertFault;
  using K = FileKind;
  const std::string book = SmallBook();
  std::string bookThatBeginsAsJpeg = book;
  bookThatBeginsAsJpeg.replace(0, 4, "\xFF\xD8\xFF\xE0");
  std::string text;
  while (text.size() < 300) text += "Not a book at all, just a line of plain text.\n";
  const std::string zipEntry = std::string("PK\x03\x04", 4) + std::string(26, '\0');
  const std::vector<Case> cases = {
      {"empty file", "", CONVERT_ERR_READ, S::Header, F::FileEndsEarly, K::Empty},
      {"small JPEG", Jpeg(60), CONVERT_ERR_READ, S::Header, F::FileEndsEarly, K::Jpeg},
      // A size field far past the end: the short read that a JPEG named .ebk2 met before.
      {"JPEG whose size field runs past its end", WithFields(Jpeg(4000), 0x0A0B0C0D, 1, 1), CONVERT_ERR_READ,
       S::Index, F::NotZlib, K::Jpeg},
      {"JPEG whose size field fits", WithFields(Jpeg(4000), 200, 1, 1), CONVERT_ERR_DATA, S::Index, F::NotZlib,
       K::Jpeg},
      {"JPEG whose counts come out negative", WithFields(Jpeg(4000), 200, 1, -3), CONVERT_ERR_MEMORY, S::Header,
       F::NegativeCount, K::Jpeg},
      {"PDF", Padded("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n", 900, ' '), CONVERT_ERR_READ, S::Index, F::NotZlib,
       K::Pdf},
      {"EPUB", Padded(zipEntry + "mimetypeapplication/epub+zip", 700, 'x'), CONVERT_ERR_READ, S::Index, F::NotZlib,
       K::Epub},
      {"plain text", text, CONVERT_ERR_READ, S::Index, F::NotZlib, K::Text},
      {"UTF-16 text", "\xFF\xFE" + testsupport::Utf16Le(std::string(120, 'a')), CONVERT_ERR_READ, S::Index,
       F::NotZlib, K::Utf16Text},
      // Nothing stands where the index should; the text says what the file is.
      {"text of exactly a header's length", std::string(104, 'a'), CONVERT_ERR_READ, S::Index, F::NotZlib, K::Text},
      // Bytes that form no zlib header where the index should be, in a file of unknown kind.
      {"unknown bytes", WithFields(std::string(300, '\x01'), 0x10000, 0, 0), CONVERT_ERR_READ, S::Index, F::NotZlib,
       K::Unknown},
      // A real book cut short: its index starts as zlib data or too little of it is there to tell.
      {"book cut at its header's end", book.substr(0, 104), CONVERT_ERR_READ, S::Index, F::FileEndsEarly,
       K::Unknown},
      {"book cut after one index byte", book.substr(0, 105), CONVERT_ERR_READ, S::Index, F::FileEndsEarly,
       K::Unknown},
      {"book cut inside its index", book.substr(0, 110), CONVERT_ERR_READ, S::Index, F::FileEndsEarly, K::Unknown},
      // The zlib stream at 104 outweighs a guess from the first bytes.
      {"book that begins as a JPEG, cut inside its index", bookThatBeginsAsJpeg.substr(0, 110), CONVERT_ERR_READ,
       S::Index, F::FileEndsEarly, K::Jpeg},
      {"book shorter than its header", book.substr(0, 60), CONVERT_ERR_READ, S::Header, F::FileEndsEarly, K::Unknown},
  };
  TempDir dir;
  const std::string source = dir / "book.ebk2", target = dir / "book.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFile(source, c.bytes);
    const ConvertDetails got = ConvertEbk2Book(source.c_str(), ConvertTarget{});
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.step, c.step);
    EXPECT_EQ(got.fault, c.fault);
    EXPECT_EQ(got.looksLike, c.looksLike);
    EXPECT_EQ(ConvertEbk2File(source.c_str(), target.c_str()), c.result);
    EXPECT_FALSE(testsupport::FileExists(target));
  }
}

TEST(ConvertEbk2Book, GuessesNothingForABookDamagedPastItsIndex) {
  TempDir dir;
  const std::string source = dir / "book.ebk2";
  std::string bytes = SmallBook();
  bytes.replace(0, 4, "%PDF");  // first bytes of another format, in a book whose index reads
  bytes.back() ^= 0x55;
  testsupport::WriteFile(source, bytes);
  const ConvertDetails got = ConvertEbk2Book(source.c_str(), ConvertTarget{});
  EXPECT_EQ(got.step, ConvertStep::Block);
  EXPECT_EQ(got.looksLike, FileKind::Unknown);
}

}  // namespace
