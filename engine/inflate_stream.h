// Owns an initialised zlib z_stream for inflating, ended with its owner.
#ifndef PAGEWISP_ENGINE_INFLATE_STREAM_H
#define PAGEWISP_ENGINE_INFLATE_STREAM_H

#include <zlib.h>

namespace engine_detail {

class InflateStream {
public:
  // windowBits as inflateInit2 takes it: MAX_WBITS for a zlib stream, -MAX_WBITS for raw deflate data.
  explicit InflateStream(int windowBits) noexcept { initResult_ = inflateInit2(&stream_, windowBits); }
  ~InflateStream() {
    if (initResult_ == Z_OK) inflateEnd(&stream_);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;

  int InitResult() const noexcept { return initResult_; }
  z_stream& get() noexcept { return stream_; }

private:
  z_stream stream_{};  // null allocators: zlib's own
  int initResult_;
};

}  // namespace engine_detail

#endif
