// A book open for reading through its descriptor (its handle on Windows), with a buffer of its own,
// not a C stream: opening and closing it take no lock on the C library's list of streams, and the
// first piece of the file is read in one call, from which every read that falls inside it is served,
// so a small book is read whole (header, index and blocks) by one system call.
#ifndef PAGEWISP_ENGINE_BOOK_FILE_H
#define PAGEWISP_ENGINE_BOOK_FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/file_identity.h"
#include "engine/file_platform.h"

class BookFile {
public:
  BookFile() noexcept = default;  // open on nothing
  ~BookFile();
  BookFile(BookFile&& other) noexcept;
  BookFile& operator=(BookFile&& other) noexcept;
  BookFile(const BookFile&) = delete;
  BookFile& operator=(const BookFile&) = delete;

  // Opens path for reading, but refuses at once whatever is not a regular file, and never waits on
  // it: a FIFO without a writer, a terminal, a named pipe or a device would otherwise hold the
  // conversion in its first read. With stamp, the opened file's Stamp goes there (left empty when
  // the platform will not tell), from what opening asked anyway.
  static BookFile Open(const char* path, engine_detail::SourceOpenFailure* failure,
                       std::optional<engine_detail::FileStamp>* stamp = nullptr) noexcept;

  bool IsOpen() const noexcept { return handle_ != kNoHandle; }

  // Reads at the file's position, which moves on by what arrived (the header, then the index).
  engine_detail::ReadAtResult Read(unsigned char* into, std::size_t length) noexcept;
  void Seek(std::uint64_t position) noexcept { position_ = position; }
  std::uint64_t Position() const noexcept { return position_; }

  // Reads length bytes at position, leaving the file's position where it was. With SystemError,
  // engine_detail::LastSystemError tells why.
  engine_detail::ReadAtResult ReadAt(std::uint64_t position, unsigned char* into, std::size_t length) noexcept;
  // Up to length bytes at position: fewer only where the file ends; -1 when the system refused.
  std::int64_t ReadUpTo(std::uint64_t position, unsigned char* into, std::size_t length) noexcept;

  // Asked of the open file now: its size (-1 when it cannot be asked), its stamp (false when the
  // platform will not tell), its identity.
  std::int64_t Size() const noexcept;
  bool Stamp(engine_detail::FileStamp* stamp) const noexcept;
  std::optional<FileIdentity> Identity() const noexcept;

private:
  // The descriptor, or the Windows handle as an integer; the platform files know which.
  static constexpr std::intptr_t kNoHandle = -1;
  explicit BookFile(std::intptr_t handle) noexcept : handle_(handle) {}
  // Reads the first piece of the file into head_, once, sized by what opening found.
  void ReadHead() noexcept;
  std::int64_t ReadFromFile(std::uint64_t position, unsigned char* into, std::size_t length) const noexcept;
  void Close() noexcept;

  std::intptr_t handle_ = kNoHandle;
  std::uint64_t position_ = 0;
  std::int64_t sizeAtOpen_ = -1;
  bool headRead_ = false;
  std::unique_ptr<unsigned char[]> head_;
  std::size_t headLength_ = 0;
};

#endif
