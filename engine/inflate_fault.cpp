#include "engine/inflate_fault.h"

#include <zlib.h>

#include <cstdint>
#include <limits>

#include "engine/byte_buffer.h"
#include "engine/inflate_stream.h"

namespace engine_detail {
namespace {

constexpr std::size_t kZlibHeaderSize = 2;
constexpr std::size_t kChecksumSize = 4;
// Output nobody keeps: it only feeds the checksum.
constexpr std::size_t kWindow = 32 * 1024;

// Deflate, with a window zlib knows.
bool CouldStartZlibHeader(unsigned char cmf) { return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7; }

bool AsksForDictionary(unsigned char flg) { return (flg & 0x20) != 0; }

std::uint32_t LoadU32BigEndian(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
         static_cast<std::uint32_t>(at[2]) << 8 | static_cast<std::uint32_t>(at[3]);
}

// The header is known to be good: inflates the deflate data on its own, so that data that ends
// cleanly can be told from data that is broken, and then looks at the trailer.
ConvertFault ClassifyDeflateData(const unsigned char* data, std::size_t length) {
  ByteBuffer window;
  InflateStream inflater(-MAX_WBITS);  // raw deflate: the zlib header was checked apart
  if (length > std::numeric_limits<uInt>::max() || !window.Reserve(kWindow) || inflater.InitResult() != Z_OK)
    return ConvertFault::CorruptStream;  // cannot look closer; zlib called it corrupt
  z_stream& z = inflater.get();
  // zlib only reads the input; its z_stream takes it non-const unless built with ZLIB_CONST.
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = static_cast<uInt>(length);
  uLong checksum = adler32(0, nullptr, 0);
  int rc;
  do {
    z.next_out = window.data();
    z.avail_out = static_cast<uInt>(kWindow);
    rc = inflate(&z, Z_NO_FLUSH);
    checksum = adler32(checksum, window.data(), static_cast<uInt>(kWindow - z.avail_out));
  } while (rc == Z_OK);

  // No progress with room to spare: the input ran out inside the deflate data.
  if (rc == Z_BUF_ERROR) return ConvertFault::StreamEndsEarly;
  if (rc != Z_STREAM_END) return ConvertFault::CorruptStream;
  if (z.avail_in < kChecksumSize) return ConvertFault::StreamEndsEarly;
  if (LoadU32BigEndian(z.next_in) != checksum) return ConvertFault::ChecksumMismatch;
  return ConvertFault::CorruptStream;  // zlib refused what reads cleanly here: keep its word
}

}  // namespace

bool StartsZlibStream(unsigned char cmf, unsigned char flg) noexcept {
  const bool checked = ((cmf << 8) | flg) % 31 == 0;
  return CouldStartZlibHeader(cmf) && checked;
}

ConvertFault ClassifyInflateFailure(int zlibResult, const unsigned char* source, std::size_t sourceLength) noexcept {
  if (zlibResult == Z_MEM_ERROR) return ConvertFault::OutOfMemory;
  if (zlibResult == Z_BUF_ERROR) return ConvertFault::TooLong;
  if (sourceLength == 0) return ConvertFault::StreamEndsEarly;
  if (sourceLength < kZlibHeaderSize)
    return CouldStartZlibHeader(source[0]) ? ConvertFault::StreamEndsEarly : ConvertFault::NotZlib;
  if (!StartsZlibStream(source[0], source[1])) return ConvertFault::NotZlib;
  // No book can supply a dictionary, so the data behind such a header is never looked at.
  if (AsksForDictionary(source[1])) return ConvertFault::PresetDictionary;
  return ClassifyDeflateData(source + kZlibHeaderSize, sourceLength - kZlibHeaderSize);
}

}  // namespace engine_detail
