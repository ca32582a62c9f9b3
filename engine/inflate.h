// One-shot inflating of a zlib stream, the same results whichever inflater does the work.
#ifndef PAGEWISP_ENGINE_INFLATE_H
#define PAGEWISP_ENGINE_INFLATE_H

#include <cstddef>

namespace engine_detail {

// Inflates with libdeflate first when the build has it, and lets zlib's uncompress decide
// every case libdeflate does not accept, so callers always see zlib's result code and, on
// success, the bytes zlib would produce.
//
// libdeflate's decompressor belongs to the calling thread: made on the thread's first stream,
// reused by every Inflater and every conversion on that thread, freed when the thread ends.
// An Inflater holds no state of its own, so streams on different threads never share one.
class Inflater {
public:
  Inflater() noexcept = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Same contract as zlib's uncompress: returns a zlib result code (Z_OK, Z_DATA_ERROR, ...);
  // *destLen is the capacity of dest on entry and the number of bytes produced on Z_OK.
  int Uncompress(unsigned char* dest, std::size_t* destLen, const unsigned char* source,
                 std::size_t sourceLen) noexcept;

  // zlib's uncompress alone, the arbiter of Uncompress.
  static int UncompressWithZlib(unsigned char* dest, std::size_t* destLen, const unsigned char* source,
                                std::size_t sourceLen) noexcept;

  // Whether a faster inflater is tried before zlib on this thread (false in a build without
  // libdeflate, or when the thread's decompressor could not be made).
  bool UsesLibdeflate() const noexcept;
};

}  // namespace engine_detail

#endif
