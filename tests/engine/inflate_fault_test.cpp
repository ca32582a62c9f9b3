// The reason given for a refused stream must follow from where the stream is damaged, whatever
// the stream holds: a cut anywhere, a flipped bit in the header, a flipped bit in the checksum.
#include "engine/inflate_fault.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/support/ebk2_builder.h"

namespace {

using engine_detail::ClassifyInflateFailure;

// Each text in Streams() has to fit in this, so that its refusals come from damage; the last test
// goes one byte over.
constexpr std::size_t kRoom = 65536;

// What the converter sees: uncompress into a block's room, and the reason for its refusal.
struct Refusal {
  int zlibResult;
  ConvertFault fault;
};

Refusal Inflate(const std::string& stream) {
  std::vector<unsigned char> out(kRoom);
  uLongf length = kRoom;
  // An empty stream, such as a cut at 0, goes in as a valid pointer with length 0.
  const unsigned char nothing = 0;
  const auto* source = stream.empty() ? &nothing : reinterpret_cast<const unsigned char*>(stream.data());
  // zlib answers Z_DATA_ERROR alike for a cut, a bad header and a bad checksum, so the reason has
  // to be found from the bytes.
  const int rc = uncompress(out.data(), &length, source, static_cast<uLong>(stream.size()));
  return {rc, rc == Z_OK ? ConvertFault::None : ClassifyInflateFailure(rc, source, stream.size())};
}

std::vector<std::string> Streams() {
  const std::string text = testsupport::Utf16Le(testsupport::SampleChineseText());
  std::vector<std::string> streams;
  // Level 0 stores the text uncompressed, so cuts also fall in stored blocks.
  for (int level : {0, 1, 9}) streams.push_back(testsupport::Deflate(text, level));
  streams.push_back(testsupport::Deflate(""));
  return streams;
}

TEST(ClassifyInflateFailure, EveryCutIsAStreamThatEndsEarly) {
  for (const std::string& stream : Streams()) {
    // Stops short of the full size, since the whole stream would inflate; the last cuts leave a
    // partial checksum.
    for (std::size_t cut = 0; cut < stream.size(); ++cut) {
      SCOPED_TRACE("stream of " + std::to_string(stream.size()) + " bytes cut at " + std::to_string(cut));
      const Refusal got = Inflate(stream.substr(0, cut));
      ASSERT_EQ(got.zlibResult, Z_DATA_ERROR);
      ASSERT_EQ(got.fault, ConvertFault::StreamEndsEarly);
    }
  }
}

TEST(ClassifyInflateFailure, FlipsInHeaderAreNotZlibAndInChecksumAMismatch) {
  for (const std::string& stream : Streams()) {
    // The first two bytes are the zlib header, the last four the Adler-32. Flips in between are
    // left out, as their outcome depends on the data.
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, stream.size() - 4, stream.size() - 1}) {
      for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE("byte " + std::to_string(at) + " of " + std::to_string(stream.size()) + ", bit " + std::to_string(bit));
        std::string damaged = stream;
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
        const Refusal got = Inflate(damaged);
        ASSERT_EQ(got.zlibResult, Z_DATA_ERROR);
        // The header read as a big-endian number must divide by 31, which no single flip
        // preserves: 0x7801 is 31 * 991, and 0x7800 leaves 30.
        ASSERT_EQ(got.fault, at < 2 ? ConvertFault::NotZlib : ConvertFault::ChecksumMismatch);
      }
    }
  }
}

TEST(ClassifyInflateFailure, ZlibsOwnVerdictsOnRoomAndMemoryStand) {
  const std::string stream = testsupport::Deflate(std::string(kRoom + 1, 'x'));
  const auto* source = reinterpret_cast<const unsigned char*>(stream.data());
  // The stream is intact here, so only the zlib code can decide the answer.
  EXPECT_EQ(ClassifyInflateFailure(Z_BUF_ERROR, source, stream.size()), ConvertFault::TooLong);
  EXPECT_EQ(ClassifyInflateFailure(Z_MEM_ERROR, source, stream.size()), ConvertFault::OutOfMemory);
  EXPECT_EQ(Inflate(stream).fault, ConvertFault::TooLong);
}

}  // namespace
