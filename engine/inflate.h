// One-shot inflating of a zlib stream, the same results whichever inflater does the work.
#ifndef PAGEWISP_ENGINE_INFLATE_H
#define PAGEWISP_ENGINE_INFLATE_H

#include <cstddef>

struct libdeflate_decompressor;

namespace engine_detail {

// Inflates with libdeflate first when the build has it, and lets zlib's uncompress decide
// every case libdeflate does not accept, so callers always see zlib's result code and, on
// success, the bytes zlib would produce.
//
// libdeflate's decompressor belongs to the Inflater: made on its first stream, reused by every
// later stream of it, freed with it. An Inflater is used by one thread at a time; nothing of it is
// left to the end of a thread (under mingw a thread_local's destructor runs after the thread
// library has freed its storage).
class Inflater {
public:
  Inflater() noexcept = default;
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Same contract as zlib's uncompress: returns a zlib result code (Z_OK, Z_DATA_ERROR, ...);
  // *destLen is the capacity of dest on entry and the number of bytes produced on Z_OK.
  int Uncompress(unsigned char* dest, std::size_t* destLen, const unsigned char* source,
                 std::size_t sourceLen) noexcept;

  // zlib's uncompress alone, the arbiter of Uncompress.
  static int UncompressWithZlib(unsigned char* dest, std::size_t* destLen, const unsigned char* source,
                                std::size_t sourceLen) noexcept;

  // Whether a faster inflater is tried before zlib (false in a build without libdeflate, or when
  // the decompressor could not be made).
  bool UsesLibdeflate() noexcept;

private:
  // Null until the first stream, and when memory is short: every stream then goes to zlib, and the
  // next one tries again.
  libdeflate_decompressor* Decompressor() noexcept;
  libdeflate_decompressor* decompressor_ = nullptr;
};

}  // namespace engine_detail

#endif
