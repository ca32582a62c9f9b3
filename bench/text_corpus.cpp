/*
 * Holds one UTF-16LE text in memory and hands out pieces of it as though it repeated without end.
 * The constructor takes the text from a file or generates it, then trims it to whole code units;
 * Slice relies on it being non-empty and of even length.
 */
#include "bench/text_corpus.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/support/ebk2_builder.h"

namespace {

void PutUnit(std::string& out, std::uint32_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

// Lines of ideographs drawn by a Zipf-like law over a few thousand characters, with the usual
// punctuation, so that the text packs about as well as real prose does.
std::string GeneratedChinese(std::size_t bytes) {
  // A fixed seed, so that repeated runs of the same build make the same text.
  std::mt19937 random(20260101);
  constexpr int kDistinct = 3500;
  std::vector<double> weights(kDistinct);
  for (int r = 0; r < kDistinct; ++r) weights[static_cast<std::size_t>(r)] = 1.0 / (r + 1);
  std::discrete_distribution<int> rank(weights.begin(), weights.end());
  std::uniform_int_distribution<int> phrase(4, 7);
  std::string out;
  out.reserve(bytes + 16);
  int phrases = 0;
  while (out.size() < bytes) {
    // The multiplication scatters the common ranks over the 20,902 code points from 0x4E00 to
    // 0x9FA5; 7919 shares no factor with 20,902, so no two ranks meet. Rank 0 gives 0x4E00, rank 1
    // gives 0x6CEF.
    for (int n = phrase(random); n > 0; --n) PutUnit(out, 0x4E00 + static_cast<std::uint32_t>(rank(random)) * 7919u % 20902u);
    ++phrases;
    PutUnit(out, phrases % 2 ? 0xFF0C : 0x3002);  // ， or 。
    if (phrases % 8 == 0) PutUnit(out, '\n');
  }
  out.resize(bytes);
  return out;
}

}  // namespace

TextCorpus::TextCorpus(const std::string& utf8File) {
  if (!utf8File.empty()) {
    std::ifstream in(utf8File, std::ios::binary);
    std::string utf8(std::istreambuf_iterator<char>(in), {});
    if (!utf8.empty()) {
      utf16_ = testsupport::Utf16Le(utf8);
      name_ = "poetry";
    } else {
      std::fprintf(stderr, "pagewisp-bench: cannot read %s, using generated text\n", utf8File.c_str());
    }
  }
  if (utf16_.empty()) {
    utf16_ = GeneratedChinese(16 * 1024 * 1024);
    name_ = "generated";
  }
  if (utf16_.size() % 2) utf16_.pop_back();
}

std::string TextCorpus::Slice(std::uint64_t offset, std::size_t length) const {
  std::string out;
  out.reserve(length);
  // With 10 bytes of text, offset 13 and length 12, the offset becomes 12 and then 2; 8 bytes come
  // from there and 4 from the start.
  std::size_t at = static_cast<std::size_t>((offset & ~std::uint64_t{1}) % utf16_.size());
  while (out.size() < length) {
    std::size_t take = std::min(length - out.size(), utf16_.size() - at);
    out.append(utf16_, at, take);
    at = 0;
  }
  return out;
}
