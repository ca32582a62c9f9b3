/*
 * Serves reads from a memory copy of the file's start and turns to the file for what lies beyond
 * it. Read and ReadAt both go through ReadUpTo, which loads that copy on first use and loops over
 * partial reads; only Read moves position_. Since that first use changes the object, even ReadAt
 * calls on one book must not overlap between threads.
 */
#include "engine/book_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Enough for a small book whole, and for the header and index of most others; the rest of a big book
// is read block by block at its position, as before.
constexpr std::size_t kHeadCapacity = 64 * 1024;

}  // namespace

BookFile::~BookFile() { Close(); }

// The source is left closed and with an empty head, so its destructor closes nothing and its reads
// return an error.
BookFile::BookFile(BookFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      position_(other.position_),
      sizeAtOpen_(other.sizeAtOpen_),
      headRead_(other.headRead_),
      head_(std::move(other.head_)),
      headLength_(std::exchange(other.headLength_, 0)) {}

BookFile& BookFile::operator=(BookFile&& other) noexcept {
  if (this != &other) {
    // The handle held so far would leak if it were simply overwritten.
    Close();
    handle_ = std::exchange(other.handle_, kNoHandle);
    position_ = other.position_;
    sizeAtOpen_ = other.sizeAtOpen_;
    headRead_ = other.headRead_;
    head_ = std::move(other.head_);
    headLength_ = std::exchange(other.headLength_, 0);
  }
  return *this;
}

void BookFile::ReadHead() noexcept {
  // Set before the attempt, so a failed one is not repeated.
  headRead_ = true;
  if (sizeAtOpen_ <= 0) return;
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(sizeAtOpen_), kHeadCapacity));
  head_.reset(new (std::nothrow) unsigned char[wanted]);
  // Without the memory, or when this read fails, each read goes to the file itself and tells its own fault.
  if (!head_) return;
  const std::int64_t got = ReadFromFile(0, head_.get(), wanted);
  if (got <= 0) {
    head_.reset();
    return;
  }
  // May be less than wanted; ReadUpTo then fetches the rest from the file.
  headLength_ = static_cast<std::size_t>(got);
}

std::int64_t BookFile::ReadUpTo(std::uint64_t position, unsigned char* into, std::size_t length) noexcept {
  if (!IsOpen()) return -1;
  if (!headRead_) ReadHead();
  std::size_t done = 0;
  if (position < headLength_) {
    // With a head of 65536 bytes, 100 bytes at 65500 take 36 from here and 64 from the loop below.
    done = std::min(length, headLength_ - static_cast<std::size_t>(position));
    std::memcpy(into, head_.get() + position, done);
  }
  while (done < length) {
    if (position + done > static_cast<std::uint64_t>(INT64_MAX)) break;  // no file reaches there
    const std::int64_t got = ReadFromFile(position + done, into + done, length - done);
    // Bytes already copied are not reported after an error, so Read leaves position_ where it was.
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

engine_detail::ReadAtResult BookFile::ReadAt(std::uint64_t position, unsigned char* into, std::size_t length) noexcept {
  using engine_detail::ReadAtResult;
  if (length == 0) return ReadAtResult::Whole;
  const std::int64_t got = ReadUpTo(position, into, length);
  if (got < 0) return ReadAtResult::SystemError;
  return static_cast<std::size_t>(got) == length ? ReadAtResult::Whole : ReadAtResult::FileEnded;
}

engine_detail::ReadAtResult BookFile::Read(unsigned char* into, std::size_t length) noexcept {
  using engine_detail::ReadAtResult;
  if (length == 0) return ReadAtResult::Whole;
  const std::int64_t got = ReadUpTo(position_, into, length);
  if (got < 0) return ReadAtResult::SystemError;
  position_ += static_cast<std::uint64_t>(got);
  return static_cast<std::size_t>(got) == length ? ReadAtResult::Whole : ReadAtResult::FileEnded;
}
