// The inflater that tries libdeflate first must be indistinguishable from zlib's uncompress:
// the same result code always, and the same bytes on success.
#include "engine/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/damaged_books.h"
#include "tests/support/ebk2_builder.h"

namespace {

using engine_detail::Inflater;

void ExpectSameOutcome(Inflater& inflater, const std::string& stream, std::size_t capacity) {
  SCOPED_TRACE("capacity " + std::to_string(capacity) + ", stream of " + std::to_string(stream.size()) + " bytes");
  const auto* source = reinterpret_cast<const unsigned char*>(stream.data());
  std::vector<unsigned char> fast(capacity + 1), arbiter(capacity + 1);
  std::size_t fastLength = capacity, arbiterLength = capacity;
  const int fastRc = inflater.Uncompress(fast.data(), &fastLength, source, stream.size());
  const int arbiterRc = Inflater::UncompressWithZlib(arbiter.data(), &arbiterLength, source, stream.size());
  ASSERT_EQ(fastRc, arbiterRc);
  if (fastRc == Z_OK) {
    ASSERT_EQ(fastLength, arbiterLength);
    fast.resize(fastLength);
    arbiter.resize(arbiterLength);
    EXPECT_TRUE(fast == arbiter);
  }
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::int16_t I16(const std::string& b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::string Slice(const std::string& b, std::uint64_t at, std::uint64_t length) {
  if (at >= b.size()) return {};
  return b.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(std::min<std::uint64_t>(length, b.size() - at)));
}

// Every stream a converter would inflate from these bytes, read as a book, with the capacities
// the converter uses and the awkward ones around them.
void ExpectSameOutcomeForBook(Inflater& inflater, const std::string& book) {
  if (book.size() < 104) return;
  const std::uint32_t indexPacked = U32(book, 80);
  const long expected = 72L * I16(book, 88) + 8L * I16(book, 90);
  const std::string index = Slice(book, 104, indexPacked);
  for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{65536}})
    ExpectSameOutcome(inflater, index, capacity);
  if (expected < 0 || I16(book, 90) < 0 || I16(book, 88) < 0) return;
  ExpectSameOutcome(inflater, index, static_cast<std::size_t>(expected));
  ExpectSameOutcome(inflater, index, static_cast<std::size_t>(expected) + 1);

  std::string tables(static_cast<std::size_t>(expected) + 1, '\0');
  std::size_t produced = tables.size();
  if (Inflater::UncompressWithZlib(reinterpret_cast<unsigned char*>(tables.data()), &produced,
                                   reinterpret_cast<const unsigned char*>(index.data()), index.size()) != Z_OK ||
      produced != static_cast<std::size_t>(expected))
    return;
  for (int i = 0; i < I16(book, 90); ++i) {
    const std::size_t at = 72 * static_cast<std::size_t>(I16(book, 88)) + 8 * static_cast<std::size_t>(i);
    const std::string block = Slice(book, 104ull + indexPacked + U32(tables, at), U32(tables, at + 4));
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{65536}})
      ExpectSameOutcome(inflater, block, capacity);
  }
}

TEST(InflateDifferential, UsesLibdeflateExactlyWhenTheBuildFoundIt) {
  EXPECT_EQ(Inflater().UsesLibdeflate(), PAGEWISP_EXPECT_LIBDEFLATE == 1);
}

TEST(InflateDifferential, AgreesWithZlibOnEveryTestBook) {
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
    for (std::size_t skip : {std::size_t{0}, std::size_t{1}, std::size_t{104}}) {
      const std::string stream = Slice(bytes, skip, bytes.size());
      for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{65536}})
        ExpectSameOutcome(inflater, stream, capacity);
    }
    ExpectSameOutcomeForBook(inflater, bytes);
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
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
    const std::string empty = testsupport::Deflate("", level);
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}}) ExpectSameOutcome(inflater, empty, capacity);
    for (std::size_t cut = 0; cut < packed.size(); cut += 7)
      ExpectSameOutcome(inflater, packed.substr(0, cut), text.size());
  }
}

}  // namespace
