// The inflater that tries libdeflate first must be indistinguishable from zlib's uncompress:
// the same result code always, and the same bytes on success.
#include "engine/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#if PAGEWISP_EXPECT_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "tests/engine/damaged_books.h"
#include "tests/support/ebk2_builder.h"

namespace {

using engine_detail::Inflater;

// Runs one stream through both inflaters with the same capacity. A failed ASSERT leaves only this
// helper, so the caller's loops go on to the next stream.
void ExpectSameOutcome(Inflater& inflater, const std::string& stream, std::size_t capacity) {
  SCOPED_TRACE("capacity " + std::to_string(capacity) + ", stream of " + std::to_string(stream.size()) + " bytes");
  const auto* source = reinterpret_cast<const unsigned char*>(stream.data());
  // The spare byte keeps data() a real pointer when capacity is 0; both inflaters are still told
  // the smaller capacity.
  std::vector<unsigned char> fast(capacity + 1), arbiter(capacity + 1);
  std::size_t fastLength = capacity, arbiterLength = capacity;
  const int fastRc = inflater.Uncompress(fast.data(), &fastLength, source, stream.size());
  const int arbiterRc = Inflater::UncompressWithZlib(arbiter.data(), &arbiterLength, source, stream.size());
  ASSERT_EQ(fastRc, arbiterRc);
  // After a failure the lengths and buffer contents are left out of the comparison, since only the
  // code has to match then.
  if (fastRc == Z_OK) {
    ASSERT_EQ(fastLength, arbiterLength);
    fast.resize(fastLength);
    arbiter.resize(arbiterLength);
    EXPECT_TRUE(fast == arbiter);
  }
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // The test sees i before it is lowered, so the body runs with 3, 2, 1, 0 and the unsigned index
  // never wraps inside it. The highest byte goes in first: EF CD AB 89 becomes 0x89ABCDEF.
  for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::int16_t I16(const std::string& b, std::size_t at) {
  // The unsigned casts stop a byte of 0x80 or more from spreading its sign: FE FF gives 0xFFFE
  // and, as a signed 16-bit number, -2.
  return static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
// Cuts the range down to what the bytes hold, as damaged books may claim more: from 120 bytes, 50
// at 104 yields 16, and a start at or past the end yields none.
std::string Slice(const std::string& b, std::uint64_t at, std::uint64_t length) {
  if (at >= b.size()) return {};
  return b.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(std::min<std::uint64_t>(length, b.size() - at)));
}

// Every stream a converter would inflate from these bytes, read as a book, with the capacities
// the converter uses and the awkward ones around them.
void ExpectSameOutcomeForBook(Inflater& inflater, const std::string& book) {
  // The fields reach up to byte 91 and the index starts at 104, so a shorter input has no index to
  // try.
  if (book.size() < 104) return;
  const std::uint32_t indexPacked = U32(book, 80);
  const long expected = 72L * I16(book, 88) + 8L * I16(book, 90);
  const std::string index = Slice(book, 104, indexPacked);
  // These run before the counts are judged, so a book with negative counts still has its index
  // compared.
  for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{65536}})
    ExpectSameOutcome(inflater, index, capacity);
  // The sum alone is not enough: 1 chapter and -1 blocks give 72 - 8 = 64, yet the counts are
  // turned into unsigned sizes below.
  if (expected < 0 || I16(book, 90) < 0 || I16(book, 88) < 0) return;
  ExpectSameOutcome(inflater, index, static_cast<std::size_t>(expected));
  ExpectSameOutcome(inflater, index, static_cast<std::size_t>(expected) + 1);

  std::string tables(static_cast<std::size_t>(expected) + 1, '\0');
  std::size_t produced = tables.size();
  // The tables come from zlib, so the walk over the blocks does not rest on the inflater under
  // test. Requiring exactly the expected size keeps every entry read below within the tables.
  if (Inflater::UncompressWithZlib(reinterpret_cast<unsigned char*>(tables.data()), &produced,
                                   reinterpret_cast<const unsigned char*>(index.data()), index.size()) != Z_OK ||
      produced != static_cast<std::size_t>(expected))
    return;
  for (int i = 0; i < I16(book, 90); ++i) {
    // Block entries follow the chapter table: with 2 chapters, entry 1 is at 2 × 72 + 8 = 152, its
    // offset there and its packed size at 156.
    const std::size_t at = 72 * static_cast<std::size_t>(I16(book, 88)) + 8 * static_cast<std::size_t>(i);
    // 104ull makes the sum 64 bits wide; two large 32-bit values from a damaged book would
    // otherwise wrap round to a place inside it.
    const std::string block = Slice(book, 104ull + indexPacked + U32(tables, at), U32(tables, at + 4));
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{65536}})
      ExpectSameOutcome(inflater, block, capacity);
  }
}

TEST(InflateDifferential, UsesLibdeflateExactlyWhenTheBuildFoundIt) {
  EXPECT_EQ(Inflater().UsesLibdeflate(), PAGEWISP_EXPECT_LIBDEFLATE == 1);
}

TEST(InflateDifferential, AgreesWithZlibOnEveryTestBook) {
  // One inflater serves all books, so anything a damaged stream left behind in it would show in
  // the books that follow.
  Inflater inflater;
  std::vector<enginetest::BookCase> books = enginetest::DamagedBooks();
  for (auto& book : enginetest::EdgeBooks()) books.push_back(std::move(book));
  for (const auto& book : books) {
    SCOPED_TRACE(book.name);
    ExpectSameOutcomeForBook(inflater, book.bytes);
  }
}

TEST(InflateDifferential, AgreesWithZlibOnEveryFuzzCorpusInput) {
  namespace fs = std::filesystem;
  const fs::path corpus = PAGEWISP_FUZZ_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no fuzz corpus at " << corpus.string();
  Inflater inflater;
  int inputs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = testsupport::ReadFile(entry.path().string());
    // Each input is also tried as a bare stream; 104 is where a book's packed index begins.
    for (std::size_t skip : {std::size_t{0}, std::size_t{1}, std::size_t{104}}) {
      const std::string stream = Slice(bytes, skip, bytes.size());
      for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{65536}})
        ExpectSameOutcome(inflater, stream, capacity);
    }
    ExpectSameOutcomeForBook(inflater, bytes);
    ++inputs;
  }
  // A corpus folder without files would otherwise pass with nothing compared.
  EXPECT_GT(inputs, 0);
}

// libdeflate only says that it failed; the caller needs zlib's code, which tells a book whose text
// outgrows its buffer (Z_BUF_ERROR) from a damaged one (Z_DATA_ERROR). Every stream here is one that
// libdeflate refuses, so the answer can only have come from zlib.
TEST(InflateDifferential, StreamsLibdeflateRefusesGetZlibsResultCode) {
  const std::string text = testsupport::Utf16Le(testsupport::SampleChineseText());
  const std::string packed = testsupport::Deflate(text);
  std::string badChecksum = packed;
  // A zlib stream ends with its Adler-32, so this leaves the compressed data intact and spoils
  // only the checksum.
  badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
  std::string badHeaderCheck = packed;
  // The first two bytes, read as one big-endian number, must be a multiple of 31; changing that
  // number by 1 always breaks this.
  badHeaderCheck[1] = static_cast<char>(badHeaderCheck[1] ^ 1);
  struct Case {
    const char* name;
    std::string stream;
    std::size_t capacity;
    int zlibResult;
  };
  // zlib's uncompress reports Z_BUF_ERROR only when the output room runs out. Input that ends
  // while room is left, and a stream that asks for a dictionary, both become Z_DATA_ERROR.
  const Case cases[] = {
      {"output one byte short", packed, text.size() - 1, Z_BUF_ERROR},
      {"output far too short", packed, 16, Z_BUF_ERROR},
      {"stream cut in half", packed.substr(0, packed.size() / 2), text.size(), Z_DATA_ERROR},
      {"checksum wrong", badChecksum, text.size(), Z_DATA_ERROR},
      {"header check wrong", badHeaderCheck, text.size(), Z_DATA_ERROR},
      {"preset dictionary", enginetest::Pack(text, 15, "dictionary"), text.size(), Z_DATA_ERROR},
      {"gzip wrapper", enginetest::Pack(text, 31), text.size(), Z_DATA_ERROR},
      {"raw deflate", enginetest::Pack(text, -15), text.size(), Z_DATA_ERROR},
      {"no bytes at all", "", text.size(), Z_DATA_ERROR},
  };
  Inflater inflater;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* source = reinterpret_cast<const unsigned char*>(c.stream.data());
    std::vector<unsigned char> out(c.capacity);
#if PAGEWISP_EXPECT_LIBDEFLATE
    libdeflate_decompressor* bare = libdeflate_alloc_decompressor();
    ASSERT_NE(bare, nullptr);
    // With somewhere to store the count, libdeflate accepts output shorter than the buffer, so a
    // refusal here is about the stream or too little room.
    std::size_t produced = 0;
    EXPECT_NE(libdeflate_zlib_decompress(bare, source, c.stream.size(), out.data(), out.size(), &produced),
              LIBDEFLATE_SUCCESS);
    libdeflate_free_decompressor(bare);
#endif
    std::size_t length = c.capacity;
    EXPECT_EQ(inflater.Uncompress(out.data(), &length, source, c.stream.size()), c.zlibResult);
    ExpectSameOutcome(inflater, c.stream, c.capacity);
  }
}

// Streams around the points where the two inflaters could part: a full buffer, one byte
// short, an empty destination, a stream that needs no output at all.
TEST(InflateDifferential, AgreesWithZlibAtBufferLimits) {
  Inflater inflater;
  const std::string text = testsupport::Utf16Le(testsupport::SampleChineseText());
  for (int level : {0, 1, 9}) {
    const std::string packed = testsupport::Deflate(text, level);
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, text.size() - 1, text.size(), text.size() + 1})
      ExpectSameOutcome(inflater, packed, capacity);
    // Even no text packs into a stream with a header and a checksum, so a capacity of 0 meets a
    // stream that has nothing to write.
    const std::string empty = testsupport::Deflate("", level);
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}}) ExpectSameOutcome(inflater, empty, capacity);
    // Starts with an empty stream and stops before the full length, so every stream here is
    // incomplete while the output has room for the whole text.
    for (std::size_t cut = 0; cut < packed.size(); cut += 7)
      ExpectSameOutcome(inflater, packed.substr(0, cut), text.size());
  }
}

}  // namespace
