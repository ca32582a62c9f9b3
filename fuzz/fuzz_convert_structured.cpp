// Converts a valid book with one field, byte or stream changed, and checks the converter against a
// reference reading done here with zlib alone: the same code, and on success the same bytes.
// Input: byte 0 picks the base book and the change, the rest parameterises it.
#include <zlib.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/converter.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

constexpr std::size_t kHeader = 104;
constexpr std::size_t kTextBuffer = 65536;

// Reads the fuzzer's bytes as parameters; runs out into zeros.
class Params {
public:
  Params(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | (U8() << 8)); }
  std::uint32_t U32() { return U16() | (static_cast<std::uint32_t>(U16()) << 16); }
  std::string_view Rest() {
    std::string_view rest(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return rest;
  }
private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::uint32_t GetU32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
std::int16_t GetI16(std::string_view b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

testsupport::BookSpec BaseSpec(unsigned variant) {
  using namespace testsupport;
  std::string text = Utf16Le(SampleChineseText());
  BookSpec recipe;
  // Four blocks, one of them empty, so that order, emptiness and joins all show.
  recipe.blocks = {text.substr(0, 120), std::string(), text.substr(120, 160), text.substr(280)};
  recipe.chapterCount = (variant & 1) ? 0 : 2;
  recipe.reverseBlockOrder = (variant & 2) != 0;
  recipe.gapBytes = (variant & 2) ? "unreferenced" : "";
  return recipe;
}

// The inflated index the builder wrote, recovered from its book.
std::string RawIndex(const std::string& book) {
  int chapters = GetI16(book, 88);
  int blocks = GetI16(book, 90);
  uLongf size = static_cast<uLongf>(72 * chapters + 8 * blocks);
  std::string index(size, '\0');
  uncompress(reinterpret_cast<Bytef*>(index.data()), &size, reinterpret_cast<const Bytef*>(book.data() + kHeader),
             GetU32(book, 80));
  return index;
}

// The book after one change chosen by p.
std::string MutatedBook(Params& p) {
  std::uint8_t choice = p.U8();
  testsupport::BookSpec recipe = BaseSpec(choice & 3);
  std::string book = testsupport::BuildBook(recipe);
  switch ((choice >> 2) % 8) {
    case 0: {  // a header field, set or nudged
      std::uint8_t which = p.U8();
      bool nudge = which & 4;
      std::int32_t delta = static_cast<std::int8_t>(p.U8());
      std::uint32_t raw = p.U32();
      if (which % 3 == 0) {
        std::uint32_t v = nudge ? GetU32(book, 80) + static_cast<std::uint32_t>(delta) : raw;
        PutU32(book, 80, v);
      } else {
        std::size_t at = which % 3 == 1 ? 88 : 90;
        std::int16_t v = nudge ? static_cast<std::int16_t>(GetI16(book, at) + delta) : static_cast<std::int16_t>(raw);
        book[at] = static_cast<char>(v & 0xFF);
        book[at + 1] = static_cast<char>((v >> 8) & 0xFF);
      }
      break;
    }
    case 1: {  // any one byte of the file
      std::size_t at = p.U16() % book.size();
      book[at] = static_cast<char>(p.U8());
      break;
    }
    case 2: {  // one field of one block entry, in the inflated index
      std::string index = RawIndex(book);
      std::size_t entry = p.U8() % recipe.blocks.size();
      std::size_t at = 72 * static_cast<std::size_t>(recipe.chapterCount) + 8 * entry + (p.U8() & 1) * 4;
      std::uint8_t how = p.U8();
      std::uint32_t raw = p.U32();
      PutU32(index, at, (how & 1) ? GetU32(index, at) + static_cast<std::uint32_t>(static_cast<std::int8_t>(how)) : raw);
      recipe.rawIndex = index;
      book = testsupport::BuildBook(recipe);
      break;
    }
    case 3: {  // one byte of the inflated index
      std::string index = RawIndex(book);
      if (!index.empty()) index[p.U16() % index.size()] = static_cast<char>(p.U8());
      recipe.rawIndex = index;
      book = testsupport::BuildBook(recipe);
      break;
    }
    case 4: {  // an index shorter or longer than its tables
      std::string index = RawIndex(book);
      std::int8_t change = static_cast<std::int8_t>(p.U8());
      if (change < 0) index.resize(index.size() - std::min<std::size_t>(index.size(), static_cast<std::size_t>(-change)));
      else index.append(static_cast<std::size_t>(change), static_cast<char>(p.U8()));
      recipe.rawIndex = index;
      book = testsupport::BuildBook(recipe);
      break;
    }
    case 5: {  // the file cut short
      book.resize(p.U16() % (book.size() + 1));
      break;
    }
    case 6: {  // one block's text replaced, up to a little past the text buffer
      std::size_t entry = p.U8() % recipe.blocks.size();
      recipe.compressionLevel = p.U8() % 10;
      std::size_t length = p.U8() % 2 ? kTextBuffer - 2 + p.U8() % 5 : p.U16();
      std::string_view seed = p.Rest();
      std::string text(length, '\0');
      for (std::size_t i = 0; i < length && !seed.empty(); ++i) text[i] = seed[i % seed.size()];
      recipe.blocks[entry] = text;
      book = testsupport::BuildBook(recipe);
      break;
    }
    default: {  // one bit of one block's packed bytes
      auto blocks = testsupport::LocateBlocks(book);
      const auto& b = blocks[p.U8() % blocks.size()];
      if (b.packedSize > 0) {
        std::uint8_t bit = p.U8();
        book[b.filePosition + p.U16() % b.packedSize] ^= static_cast<char>(1u << (bit & 7));
      }
      break;
    }
  }
  return book;
}

// What a faithful reading of the book must give.
struct Expected {
  bool exact;                     // false where several codes are defensible
  ConvertResult code;
  bool targetCreated;
  std::string text;               // what the target holds after FF FE
};

ConvertResult MapZlib(int rc) {
  switch (rc) {
    case Z_OK: return CONVERT_OK;
    case Z_MEM_ERROR:
    case Z_BUF_ERROR: return CONVERT_ERR_MEMORY;
    default: return CONVERT_ERR_DATA;
  }
}

Expected Reference(std::string_view book) {
  if (book.size() < kHeader) return {true, CONVERT_ERR_READ, false, {}};
  std::uint64_t indexPacked = GetU32(book, 80);
  int chapters = GetI16(book, 88);
  int blocks = GetI16(book, 90);
  if (blocks < 0) return {true, CONVERT_ERR_MEMORY, false, {}};
  if (chapters < 0) return {false, CONVERT_ERR_DATA, false, {}};
  if (kHeader + indexPacked > book.size()) {
    // A reader that sizes its buffer before it reads may run out of memory on a huge claim first.
    return {indexPacked < (1u << 26), CONVERT_ERR_READ, false, {}};
  }
  std::size_t tables = 72 * static_cast<std::size_t>(chapters) + 8 * static_cast<std::size_t>(blocks);
  std::string index(tables + 1, '\0');
  uLongf produced = static_cast<uLongf>(index.size());
  int rc = uncompress(reinterpret_cast<Bytef*>(index.data()), &produced,
                      reinterpret_cast<const Bytef*>(book.data() + kHeader), static_cast<uLong>(indexPacked));
  if (rc != Z_OK) return {true, MapZlib(rc), false, {}};
  if (produced > tables) return {true, CONVERT_ERR_MEMORY, false, {}};
  if (produced < tables) return {true, CONVERT_ERR_DATA, false, {}};

  Expected out{true, CONVERT_OK, true, {}};
  std::string text(kTextBuffer, '\0');
  for (int i = 0; i < blocks; ++i) {
    std::size_t at = 72 * static_cast<std::size_t>(chapters) + 8 * static_cast<std::size_t>(i);
    std::uint64_t position = kHeader + indexPacked + GetU32(index, at);
    std::uint64_t packed = GetU32(index, at + 4);
    if (packed == 0) {
      // Nothing to read, so whether a block past the end is a short read or a cut stream is open.
      out.exact = out.exact && position <= book.size();
      out.code = CONVERT_ERR_DATA;
      return out;
    }
    if (position + packed > book.size()) {
      out.code = CONVERT_ERR_READ;
      return out;
    }
    uLongf length = kTextBuffer;
    rc = uncompress(reinterpret_cast<Bytef*>(text.data()), &length,
                    reinterpret_cast<const Bytef*>(book.data() + position), static_cast<uLong>(packed));
    if (rc != Z_OK) {
      out.code = MapZlib(rc);
      return out;
    }
    out.text.append(text.data(), length);
  }
  return out;
}

class Scratch {
public:
  Scratch() {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    dir_ = base + "/pagewisp-fuzz-structured-" + std::to_string(getpid());
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Book() const { return dir_ + "/book.ebk2"; }
  std::string Target() const { return dir_ + "/book.txt"; }
private:
  std::string dir_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  Params params(data, size);
  std::string book = MutatedBook(params);
  Expected want = Reference(book);

  testsupport::WriteFile(scratch.Book(), book);
  std::filesystem::remove(scratch.Target());
  ConvertResult got = ConvertEbk2File(scratch.Book().c_str(), scratch.Target().c_str());
  bool created = testsupport::FileExists(scratch.Target());
  std::string written = created ? testsupport::ReadFile(scratch.Target()) : std::string();

  auto fail = [&](const char* what) {
    std::fprintf(stderr, "%s: converter gave %d, reference %d (exact %d), target %s, %zu bytes written, %zu expected\n",
                 what, got, want.code, want.exact, created ? "created" : "absent", written.size(), want.text.size() + 2);
    std::abort();
  };
  if (got < CONVERT_OK || got > CONVERT_ERR_MEMORY || got == CONVERT_ERR_OPEN_SOURCE || got == CONVERT_ERR_OPEN_TARGET ||
      got == CONVERT_ERR_WRITE)
    fail("unexpected code");
  if (want.exact && got != want.code) fail("wrong code");
  if (!want.targetCreated) {
    if (got == CONVERT_OK) fail("accepted a broken book");
    if (created) fail("target created before the index was read");
    return 0;
  }
  if (want.exact && (!created || written != testsupport::kUtf16LeBom + want.text)) fail("wrong target");
  if (!want.exact && created && written.compare(0, 2, testsupport::kUtf16LeBom) != 0) fail("target without byte-order mark");
  return 0;
}
