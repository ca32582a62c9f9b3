// A heap buffer that reports allocation failure instead of throwing.
#ifndef PAGEWISP_ENGINE_BYTE_BUFFER_H
#define PAGEWISP_ENGINE_BYTE_BUFFER_H

#include <cstddef>
#include <cstdlib>

namespace engine_detail {

class ByteBuffer {
public:
  ByteBuffer() = default;
  ~ByteBuffer() { std::free(data_); }
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Makes room for at least size bytes, keeping nothing of the old content. A request for
  // 0 bytes always succeeds.
  bool Reserve(std::size_t size) noexcept {
    if (size <= capacity_) return true;
    std::free(data_);
    data_ = static_cast<unsigned char*>(std::malloc(size));
    capacity_ = data_ ? size : 0;
    return data_ != nullptr;
  }

  // Gives the memory back (a buffer that grew for one unusual block need not keep it).
  void Release() noexcept {
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
  }

  unsigned char* data() noexcept { return data_; }
  std::size_t capacity() const noexcept { return capacity_; }

private:
  unsigned char* data_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace engine_detail

#endif
