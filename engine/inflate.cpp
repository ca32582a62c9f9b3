#include "engine/inflate.h"

#include <zlib.h>

#ifdef PAGEWISP_USE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace engine_detail {

// Making a decompressor zeroes several kilobytes of tables; one per Inflater, which a conversion
// keeps for all its blocks, makes that once per book.
libdeflate_decompressor* Inflater::Decompressor() noexcept {
#ifdef PAGEWISP_USE_LIBDEFLATE
  if (decompressor_ == nullptr) decompressor_ = libdeflate_alloc_decompressor();
#endif
  return decompressor_;
}

Inflater::~Inflater() {
#ifdef PAGEWISP_USE_LIBDEFLATE
  if (decompressor_ != nullptr) libdeflate_free_decompressor(decompressor_);
#endif
}

bool Inflater::UsesLibdeflate() noexcept { return Decompressor() != nullptr; }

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
    if (libdeflate_decompressor* decompressor = Decompressor()) {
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
