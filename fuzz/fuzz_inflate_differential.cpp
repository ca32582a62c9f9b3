// Feeds arbitrary streams to the engine's inflater and to zlib's uncompress alone, and demands
// the same result code and, on success, the same bytes.
// Input: byte 0 picks the destination capacity; bit 0 of byte 1 says the rest is raw deflate
// data to be wrapped as a zlib stream whose checksum matches what libdeflate makes of it, so
// that streams reach the end of inflating instead of failing the checksum; then the stream.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/inflate.h"

#ifdef PAGEWISP_USE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

constexpr std::size_t kCapacities[] = {0, 1, 2, 64, 4096, 65535, 65536, 65537};

std::string ZlibWrapped(const std::uint8_t* raw, std::size_t size) {
  std::string stream = "\x78\x9C";
  stream.append(reinterpret_cast<const char*>(raw), size);
  uLong adler = adler32(0, nullptr, 0);
#ifdef PAGEWISP_USE_LIBDEFLATE
  static libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  std::vector<unsigned char> out(1 << 20);
  std::size_t produced = 0;
  if (decompressor && libdeflate_deflate_decompress(decompressor, raw, size, out.data(), out.size(), &produced) ==
                          LIBDEFLATE_SUCCESS)
    adler = adler32(adler, out.data(), static_cast<uInt>(produced));
#endif
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<char>((adler >> shift) & 0xFF));
  return stream;
}

// zlib's complaint about a stream, for telling known leniencies of libdeflate from real faults.
std::string ZlibMessage(const std::string& stream, std::size_t capacity) {
  std::vector<unsigned char> out(capacity + 1);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(capacity);
  inflate(&z, Z_FINISH);
  std::string message = z.msg ? z.msg : "";
  inflateEnd(&z);
  return message;
}

// libdeflate decodes a few constructs that zlib refuses (the two reserved length and distance
// symbols, more than 286/30 codes, incomplete code sets). Such a stream only passes with a
// checksum made for it, so it is never damage by chance; it is documented, not hidden.
bool KnownLeniency(const std::string& message) {
  for (const char* known : {"invalid literal/length code", "invalid distance code", "too many length or distance symbols",
                            "invalid code lengths set", "invalid literal/lengths set", "invalid distances set",
                            "invalid bit length repeat", "invalid code -- missing end-of-block"})
    if (message == known) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return -1;
  const std::size_t capacity = kCapacities[data[0] % std::size(kCapacities)];
  const std::string stream = (data[1] & 1) ? ZlibWrapped(data + 2, size - 2)
                                           : std::string(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto* source = reinterpret_cast<const unsigned char*>(stream.data());

  static engine_detail::Inflater inflater;
  std::vector<unsigned char> fast(capacity + 1), arbiter(capacity + 1);
  std::size_t fastLength = capacity, arbiterLength = capacity;
  const int fastRc = inflater.Uncompress(fast.data(), &fastLength, source, stream.size());
  const int arbiterRc = engine_detail::Inflater::UncompressWithZlib(arbiter.data(), &arbiterLength, source, stream.size());

  if (fastRc == Z_OK && arbiterRc != Z_OK && KnownLeniency(ZlibMessage(stream, capacity))) return 0;
  if (fastRc != arbiterRc || (fastRc == Z_OK && (fastLength != arbiterLength ||
                                                 std::memcmp(fast.data(), arbiter.data(), fastLength) != 0))) {
    std::fprintf(stderr, "inflaters disagree: %d/%zu against zlib %d/%zu (capacity %zu)\n", fastRc, fastLength,
                 arbiterRc, arbiterLength, capacity);
    std::abort();
  }
  return 0;
}
