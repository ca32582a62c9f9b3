// Books with one fault each, and well-formed books at the edges of the format, shared by the
// converter tests and the differential inflater test.
#ifndef PAGEWISP_TESTS_ENGINE_DAMAGED_BOOKS_H
#define PAGEWISP_TESTS_ENGINE_DAMAGED_BOOKS_H

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/book_conversion.h"
#include "engine/converter.h"
#include "tests/support/ebk2_builder.h"

namespace enginetest {

// What a failed conversion leaves at the target path.
enum class TargetAfter {
  Untouched,    // never opened: an old file keeps its content, none is created
  BomAndEarlier,  // FF FE and the text of the blocks before the failing one
};

struct BookCase {
  std::string name;
  std::string bytes;
  ConvertResult expected;
  TargetAfter target;        // for failures
  std::string text;          // UTF-16LE text expected after FF FE (all of it, or the earlier blocks)
  // Where and why a failure happens, as the detailed conversion tells it.
  ConvertStep step = ConvertStep::None;
  ConvertFault fault = ConvertFault::None;
  int blockIndex = -1;       // with ConvertStep::Block
};

// Where a damaged book fails and why.
struct Failure {
  ConvertStep step;
  ConvertFault fault;
  int blockIndex = -1;
};

// A zlib-family stream of data: windowBits 15 is zlib, -15 raw deflate, 31 gzip.
inline std::string Pack(const std::string& data, int windowBits, const std::string& dictionary = {}) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  if (!dictionary.empty())
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  return out;
}

inline std::string FlipLastByte(std::string s) {
  s.back() = static_cast<char>(s.back() ^ 0x01);
  return s;
}

inline std::vector<BookCase> DamagedBooks() {
  using testsupport::BookSpec;
  using testsupport::BuildBook;
  using testsupport::Deflate;
  using testsupport::IndexTables;
  using testsupport::Utf16Le;

  const std::string a = Utf16Le("第一块：道可道，非常道。");
  const std::string b = Utf16Le("第二块：名可名，非常名。");
  const std::string c = Utf16Le("第三块：无名，天地之始。");
  const std::string pa = Deflate(a), pb = Deflate(b), pc = Deflate(c);
  const auto size = [](const std::string& s) { return static_cast<std::uint32_t>(s.size()); };

  std::vector<BookCase> cases;
  auto add = [&](std::string name, std::string bytes, ConvertResult rc, Failure why, TargetAfter target, std::string text) {
    cases.push_back({std::move(name), std::move(bytes), rc, target, std::move(text), why.step, why.fault, why.blockIndex});
  };
  auto fail = [&](std::string name, const BookSpec& recipe, ConvertResult rc, Failure why,
                  TargetAfter target = TargetAfter::Untouched, std::string text = {}) {
    add(std::move(name), BuildBook(recipe), rc, why, target, std::move(text));
  };
  using enum ConvertFault;
  const auto header = [](ConvertFault f) { return Failure{ConvertStep::Header, f}; };
  const auto index = [](ConvertFault f) { return Failure{ConvertStep::Index, f}; };
  const auto block = [](int i, ConvertFault f) { return Failure{ConvertStep::Block, f, i}; };
  // Three blocks, the second of which is packed as given.
  auto secondBlock = [&](std::string packed) {
    BookSpec recipe;
    recipe.packedBlocks = std::vector<std::string>{pa, std::move(packed), pc};
    return recipe;
  };
  // The three blocks in the file, the block table as given.
  auto withEntries = [&](const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
    BookSpec recipe;
    recipe.blocks = {a, b, c};
    recipe.rawIndex = IndexTables(1, entries);
    recipe.blockCountField = static_cast<std::int16_t>(entries.size());
    return recipe;
  };
  const std::string tables = IndexTables(1, {{0, size(pa)}});
  BookSpec plain;
  plain.blocks = {a};

  add("ShorterThanHeader", BuildBook(plain).substr(0, 103), CONVERT_ERR_READ, header(FileEndsEarly),
      TargetAfter::Untouched, {});
  {
    std::string text;
    while (text.size() < 300) text += "Not a book at all, just a line of plain text.\n";
    // Its size field, read from text, runs far past its end, and text stands where the index
    // should: no book cut short, whatever the short read's code says.
    add("PlainTextFile", text, CONVERT_ERR_READ, index(NotZlib), TargetAfter::Untouched, {});
  }
  { BookSpec s = plain; s.indexPackedSizeField = 0; fail("IndexPackedSizeZero", s, CONVERT_ERR_DATA, index(StreamEndsEarly)); }
  { BookSpec s; s.indexPackedSizeField = 100000; fail("IndexRunsPastEndOfFile", s, CONVERT_ERR_READ, index(FileEndsEarly)); }
  { BookSpec s = plain; s.rawIndex = tables + "extra"; fail("IndexLongerThanTables", s, CONVERT_ERR_MEMORY, index(TooLong)); }
  { BookSpec s = plain; s.rawIndex = tables + "x"; fail("IndexLongerByOneByte", s, CONVERT_ERR_MEMORY, index(TooLong)); }
  { BookSpec s; s.chapterCount = 0; s.rawIndex = "x"; fail("IndexWhereNoneIsExpected", s, CONVERT_ERR_MEMORY, index(TooLong)); }
  {
    BookSpec s = plain; s.rawIndex = tables.substr(0, tables.size() - 1);
    fail("IndexShorterThanTables", s, CONVERT_ERR_DATA, index(IndexTooShort));
  }
  { BookSpec s = plain; s.blockCountField = -1; fail("NegativeBlockCount", s, CONVERT_ERR_MEMORY, header(NegativeCount)); }
  {
    BookSpec s; s.chapterCountField = -1; s.blockCountField = 0; s.rawIndex = "";
    fail("NegativeIndexSize", s, CONVERT_ERR_MEMORY, header(NegativeCount));
  }
  {
    // -72 + 8 × 9 = 0 and -72 + 8 × 10 = 8: the sizes fit, the block table would not.
    BookSpec s; s.chapterCountField = -1; s.blockCountField = 9; s.rawIndex = "";
    fail("NegativeChapterCountEmptyIndex", s, CONVERT_ERR_DATA, header(NegativeCount));
    s.blockCountField = 10; s.rawIndex = std::string(8, '\0');
    fail("NegativeChapterCountShortIndex", s, CONVERT_ERR_DATA, header(NegativeCount));
  }
  { BookSpec s = plain; s.packedIndex = Pack(tables, -15); fail("IndexRawDeflate", s, CONVERT_ERR_DATA, index(NotZlib)); }
  { BookSpec s = plain; s.packedIndex = Pack(tables, 31); fail("IndexGzip", s, CONVERT_ERR_DATA, index(NotZlib)); }
  {
    BookSpec s = plain; s.packedIndex = Pack(tables, 15, "dictionary");
    fail("IndexPresetDictionary", s, CONVERT_ERR_DATA, index(PresetDictionary));
  }
  {
    BookSpec s = plain; s.packedIndex = FlipLastByte(Deflate(tables));
    fail("IndexChecksumMismatch", s, CONVERT_ERR_DATA, index(ChecksumMismatch));
  }
  {
    std::string packed = Deflate(tables);
    BookSpec s = plain; s.packedIndex = packed.substr(0, packed.size() - 3);
    fail("IndexStreamCutShort", s, CONVERT_ERR_DATA, index(StreamEndsEarly));
  }
  // A good zlib header, then a deflate block of the reserved type 3.
  const std::string corrupt("\x78\x9C\xFF\xFF\xFF\xFF", 6);
  { BookSpec s = plain; s.packedIndex = corrupt; fail("IndexCorruptDeflateData", s, CONVERT_ERR_DATA, index(CorruptStream)); }

  const TargetAfter earlier = TargetAfter::BomAndEarlier;
  fail("BlockPackedSizeZero", secondBlock(""), CONVERT_ERR_DATA, block(1, StreamEndsEarly), earlier, a);
  {
    BookSpec s = secondBlock(pb);
    (*s.packedBlocks)[0] = FlipLastByte(pa);
    fail("FirstBlockChecksumMismatch", s, CONVERT_ERR_DATA, block(0, ChecksumMismatch), earlier, "");
  }
  fail("BlockRawDeflate", secondBlock(Pack(b, -15)), CONVERT_ERR_DATA, block(1, NotZlib), earlier, a);
  fail("BlockGzip", secondBlock(Pack(b, 31)), CONVERT_ERR_DATA, block(1, NotZlib), earlier, a);
  fail("BlockPresetDictionary", secondBlock(Pack(b, 15, "dictionary")), CONVERT_ERR_DATA, block(1, PresetDictionary), earlier, a);
  fail("BlockStreamCutShort", secondBlock(pb.substr(0, pb.size() - 5)), CONVERT_ERR_DATA, block(1, StreamEndsEarly),
       earlier, a);
  fail("BlockCorruptDeflateData", secondBlock(corrupt), CONVERT_ERR_DATA, block(1, CorruptStream), earlier, a);
  fail("BlockLongerThanBuffer", secondBlock(Deflate(std::string(65538, 'x'))), CONVERT_ERR_MEMORY, block(1, TooLong),
       earlier, a);
  {
    const std::uint32_t area = size(pa) + size(pb) + size(pc);
    fail("BlockBeginsPastEndOfFile", withEntries({{0, size(pa)}, {area + 10, size(pb)}}), CONVERT_ERR_READ,
         block(1, FileEndsEarly), earlier, a);
    fail("BlockRunsPastEndOfFile", withEntries({{0, size(pa)}, {size(pa) + size(pb), size(pc) + 1}}), CONVERT_ERR_READ,
         block(1, FileEndsEarly), earlier, a);
    fail("BlockOffsetNearFourGigabytes", withEntries({{0, size(pa)}, {0xFFFFFFF0u, 0xFFFFFFF0u}}), CONVERT_ERR_READ,
         block(1, FileEndsEarly), earlier, a);
  }
  return cases;
}

// Well-formed books at the edges of the format, each with the text it holds.
inline std::vector<BookCase> EdgeBooks() {
  using testsupport::BookSpec;
  using testsupport::BuildBook;
  using testsupport::Deflate;
  using testsupport::IndexTables;
  using testsupport::Utf16Le;

  const std::string a = Utf16Le("床前明月光，");
  const std::string b = Utf16Le("疑是地上霜。");
  std::vector<BookCase> cases;
  auto ok = [&](std::string name, const BookSpec& recipe, std::string text) {
    cases.push_back({std::move(name), BuildBook(recipe), CONVERT_OK, TargetAfter::Untouched, std::move(text)});
  };
  { BookSpec s; ok("NoBlocks", s, ""); }
  { BookSpec s; s.chapterCount = 0; ok("NoChaptersNoBlocks", s, ""); }
  { BookSpec s; s.chapterCount = 0; s.blocks = {a, b}; ok("NoChapters", s, a + b); }
  { BookSpec s; s.chapterCount = 40; s.blocks = {a, b}; ok("ManyChapters", s, a + b); }
  { BookSpec s; s.blocks = {a, "", b}; ok("EmptyBlockAddsNothing", s, a + b); }
  { BookSpec s; s.blocks = {"abc", b}; ok("OddLengthBlockWrittenUnchanged", s, "abc" + b); }
  {
    std::string full(65536, '\0');
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<char>(i * 7 + i / 256);
    BookSpec s; s.blocks = {a, full, b}; ok("BlockOfExactlyBufferSize", s, a + full + b);
  }
  {
    const std::string pa = Deflate(a);
    const auto n = static_cast<std::uint32_t>(pa.size());
    BookSpec s; s.blocks = {a}; s.rawIndex = IndexTables(1, {{0, n}, {0, n}}); s.blockCountField = 2;
    ok("SameEntryTwiceWritesTextTwice", s, a + a);
  }
  {
    // uncompress stops at the end of the stream; bytes after it within packedSize do not matter.
    BookSpec s; s.packedBlocks = std::vector<std::string>{Deflate(a) + "trailing", Deflate(b)};
    ok("BytesAfterBlockStreamIgnored", s, a + b);
  }
  {
    BookSpec s; s.blocks = {a, b}; s.compressionLevel = 0;
    ok("StoredBlocks", s, a + b);
  }
  {
    // Only bytes 80 to 83 and 88 to 91 of the header mean anything.
    BookSpec s; s.blocks = {a, b};
    std::string book = BuildBook(s);
    for (std::size_t i = 0; i < 104; ++i)
      if ((i < 80 || i > 83) && (i < 88 || i > 91)) book[i] = static_cast<char>(0xA5 ^ i);
    cases.push_back({"UninterpretedHeaderBytesIgnored", book, CONVERT_OK, TargetAfter::Untouched, a + b});
  }
  return cases;
}

}  // namespace enginetest

#endif
