#include "engine/inflate.h"

#include <zlib.h>

#ifdef PAGEWISP_USE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace engine_detail {

#ifdef PAGEWISP_USE_LIBDEFLATE
namespace {

// Making a decompressor zeroes several kilobytes of tables, which for a small book costs more than
// inflating it; one per thread is made once and reused. A decompressor keeps no state between
// streams, but it is scratch memory for the stream being inflated, so a thread must never share its
// own: hence thread_local rather than one for the process.
class ThreadDecompressor {
public:
  ThreadDecompressor() noexcept = default;
  ~ThreadDecompressor() {
    if (decompressor_) libdeflate_free_decompressor(decompressor_);
  }
  ThreadDecompressor(const ThreadDecompressor&) = delete;
  ThreadDecompressor& operator=(const ThreadDecompressor&) = delete;

  // Null when memory is short; every stream then goes to zlib, and the next call tries again.
  libdeflate_decompressor* Get() noexcept {
    if (!decompressor_) decompressor_ = libdeflate_alloc_decompressor();
    return decompressor_;
  }

private:
  libdeflate_decompressor* decompressor_ = nullptr;
};

thread_local ThreadDecompressor threadDecompressor;

}  // namespace
#endif

bool Inflater::UsesLibdeflate() const noexcept {
#ifdef PAGEWISP_USE_LIBDEFLATE
  return threadDecompressor.Get() != nullptr;
#else
  return false;
#endif
}

int Inflater::UncompressWithZlib(unsigned char* dest, std::size_t* destLen, const unsigned char* source,
                                 std::size_t sourceLen) noexcept {
  // Every caller's sizes fit 32 bits (a packed size is a 32-bit field, a capacity at most a few MB),
  // which is what uLong holds on every platform.
  uLongf length = static_cast<uLongf>(*destLen);
  int rc = uncompress(dest, &length, source, static_cast<uLong>(sourceLen));
  *destLen = length;
  return rc;
}

int Inflater::Uncompress(unsigned char* dest, std::size_t* destLen, const unsigned char* source,
                         std::size_t sourceLen) noexcept {
#ifdef PAGEWISP_USE_LIBDEFLATE
  // An empty destination is left to zlib, whose answer for it depends on its version.
  if (*destLen > 0) {
    if (libdeflate_decompressor* decompressor = threadDecompressor.Get()) {
      std::size_t produced = 0;
      if (libdeflate_zlib_decompress(decompressor, source, sourceLen, dest, *destLen, &produced) ==
          LIBDEFLATE_SUCCESS) {
        *destLen = produced;
        return Z_OK;
      }
    }
  }
#endif
  return UncompressWithZlib(dest, destLen, source, sourceLen);
}

}  // namespace engine_detail
