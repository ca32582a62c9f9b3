// Converts arbitrary bytes as a book, in UTF-16LE and in UTF-8, and checks what must hold
// whatever the bytes: a known code, the same code in both encodings, a target that starts
// with FF FE on success, and UTF-8 output that is the UTF-16LE output transcoded in one piece.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/converter.h"
#include "engine/book_file.h"
#include "engine/ebk2_format.h"
#include "engine/utf8_transcoder.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

std::string ReadIfThere(const std::string& path) {
  return testsupport::FileExists(path) ? testsupport::ReadFile(path) : std::string();
}

std::string TranscodeWhole(std::string_view utf16) {
  engine_detail::Utf8Transcoder transcoder;
  std::string out(engine_detail::Utf8Transcoder::MaxOutputSize(utf16.size()) + 6, '\0');
  auto* to = reinterpret_cast<unsigned char*>(out.data());
  std::size_t n = transcoder.Transcode(reinterpret_cast<const unsigned char*>(utf16.data()), utf16.size(), to);
  n += transcoder.Finish(to + n);
  out.resize(n);
  return out;
}

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz_convert: %s\n", what);
    std::abort();
  }
}

// The index step on its own, asked for both tables, must stay inside the index whatever the counts.
void ReadBothTables(const std::string& book) {
  engine_detail::SourceOpenFailure failure;
  BookFile f = BookFile::Open(book.c_str(), &failure);
  if (!f.IsOpen()) return;
  Ebk2Header header;
  if (ReadEbk2Header(f, &header) == CONVERT_OK) {
    std::vector<Ebk2ChapterEntry> chapters(header.chapterCount > 0 ? static_cast<std::size_t>(header.chapterCount) : 0);
    std::vector<Ebk2BlockEntry> blocks(header.blockCount > 0 ? static_cast<std::size_t>(header.blockCount) : 0);
    ReadEbk2Index(f, header, chapters.data(), blocks.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each block can inflate to 64 KiB; books of many blocks only make the run slow, and long
  // books are the unit tests' business.
  if (size >= 92 && static_cast<std::int16_t>(data[90] | data[91] << 8) > 64) return -1;

  static testsupport::TempDir dir;
  static const std::string kBook = dir / "book.ebk2", kUtf16Text = dir / "book.txt", kUtf8Text = dir / "book-utf8.txt",
                           kGbText = dir / "book-gb18030.txt";
  testsupport::WriteFile(kBook, std::string_view(reinterpret_cast<const char*>(data), size));
  std::remove(kUtf16Text.c_str());
  std::remove(kUtf8Text.c_str());

  const ConvertResult rc = ConvertEbk2File(kBook.c_str(), kUtf16Text.c_str());
  Check(rc == CONVERT_OK || rc == CONVERT_ERR_READ || rc == CONVERT_ERR_DATA || rc == CONVERT_ERR_MEMORY,
        "unexpected result code");
  Check(ConvertEbk2File(kBook.c_str(), kUtf8Text.c_str(), TextEncoding::Utf8) == rc, "UTF-8 conversion gives another code");
  Check(ConvertEbk2File(kBook.c_str(), kGbText.c_str(), TextEncoding::Gb18030) == rc, "GB 18030 conversion gives another code");
  Check(testsupport::ReadFile(kBook) == std::string_view(reinterpret_cast<const char*>(data), size), "source changed");

  const std::string text16 = ReadIfThere(kUtf16Text);
  if (rc == CONVERT_OK) Check(text16.compare(0, 2, testsupport::kUtf16LeBom) == 0, "target lacks the byte-order mark");
  Check(testsupport::FileExists(kUtf16Text) == testsupport::FileExists(kUtf8Text), "only one encoding created a target");
  if (text16.size() >= 2) Check(ReadIfThere(kUtf8Text) == TranscodeWhole(std::string_view(text16).substr(2)), "UTF-8 text differs");
  ReadBothTables(kBook);
  return 0;
}
