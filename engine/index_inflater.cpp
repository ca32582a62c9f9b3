#include "engine/index_inflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "engine/inflate_stream.h"

namespace engine_detail {

namespace {

// Where an empty stream is read from: zlib wants a valid pointer even for no bytes.
const unsigned char kNothing = 0;

constexpr std::size_t kMaxPiece = std::numeric_limits<uInt>::max();

}  // namespace

int InflateIntoRuns(const unsigned char* source, std::size_t sourceLength, std::span<const OutputRun> runs,
                    std::size_t* produced) noexcept {
  *produced = 0;
  std::size_t capacity = 0;
  for (const OutputRun& run : runs) capacity += run.length;

  InflateStream inflater(MAX_WBITS);
  if (inflater.InitResult() != Z_OK) return inflater.InitResult();
  z_stream& z = inflater.get();
  // All the input at once, as uncompress gives it (every caller's size fits a uInt).
  // zlib only reads the input; its z_stream takes it non-const unless built with ZLIB_CONST.
  z.next_in = const_cast<unsigned char*>(source ? source : &kNothing);
  z.avail_in = static_cast<uInt>(sourceLength);

  std::size_t run = 0;
  std::size_t given = 0;  // bytes of runs[run] handed to zlib so far
  int rc;
  do {
    // The next piece of output room once zlib has filled the last. When every run is full, zlib
    // is still called with no room, as uncompress does, and keeps its pointer at the last piece's end.
    while (z.avail_out == 0 && run < runs.size()) {
      const OutputRun& r = runs[run];
      if (given == r.length) {
        ++run;
        given = 0;
        continue;
      }
      const std::size_t at = given % r.room;  // a window starts over from its beginning
      const std::size_t piece = std::min({r.length - given, r.room - at, kMaxPiece});
      z.next_out = r.data + at;
      z.avail_out = static_cast<uInt>(piece);
      given += piece;
    }
    rc = inflate(&z, Z_NO_FLUSH);
  } while (rc == Z_OK);

  *produced = z.total_out;
  const bool roomLeft = z.total_out < capacity;
  if (rc == Z_STREAM_END) return Z_OK;
  if (rc == Z_NEED_DICT) return Z_DATA_ERROR;
  // No progress: with room left, the input ran out before the stream ended.
  if (rc == Z_BUF_ERROR && roomLeft) return Z_DATA_ERROR;
  return rc;
}

}  // namespace engine_detail
