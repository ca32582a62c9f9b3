// The little the engine needs from the platform beyond standard C streams (which write the texts).
#ifndef PAGEWISP_ENGINE_FILE_PLATFORM_H
#define PAGEWISP_ENGINE_FILE_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

class BookFile;  // engine/book_file.h

namespace engine_detail {

// Why a book could not be opened: exactly one of the two is set.
struct SourceOpenFailure {
  bool notRegularFile = false;  // a folder, FIFO, device, socket...
  int systemError = 0;          // the system refused: errno, or the Windows error code
};


// Forgets the last system error, so that LastSystemError tells what the next call did.
void ClearSystemError() noexcept;

// The system's own error behind the C runtime's last failed call: errno on POSIX, the Windows
// error code (what GetLastError gave the runtime) on Windows. 0 when none is known.
int LastSystemError() noexcept;

// Writes first and then second (either may be empty) to the stream as one write where the
// platform has one (writev), going on after a short write; the stream's own buffer must be empty.
// Returns the bytes that reached the file: all of them, or fewer with the system's error left for
// LastSystemError.
std::size_t WriteBoth(std::FILE* stream, const unsigned char* first, std::size_t firstLength,
                      const unsigned char* second, std::size_t secondLength) noexcept;

// What a read of a book (BookFile) found.
enum class ReadAtResult { Whole, FileEnded, SystemError };

// What changes when an open file is written to: its size and its modification time (in the
// platform's own units), asked of the open file itself, so a book replaced under its name (renamed
// over) does not count: the open file is still the old one, read whole.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileStamp&) const = default;
};

// True when path names an existing file that is the very file open as book, however the path is
// spelled (another relative form, a link, another case).
bool IsSameFile(const BookFile& book, const char* path) noexcept;

// True when the book and the stream are open on the very same file.
bool IsSameOpenFile(const BookFile& book, std::FILE* other) noexcept;

// Creates or empties path for binary writing, like fopen(path, "wb"), at any depth (on Windows past
// the old path limit too, through the wide call); null with the system's error set when that fails.
std::FILE* CreateForWriting(const char* path) noexcept;

}  // namespace engine_detail

#endif
