// The little the engine needs from the platform beyond standard C streams.
#ifndef PAGEWISP_ENGINE_FILE_PLATFORM_H
#define PAGEWISP_ENGINE_FILE_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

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

// Positions the stream at a 64-bit offset from the start of the file.
bool SeekFromStart(std::FILE* stream, std::uint64_t position) noexcept;

// What ReadAt found.
enum class ReadAtResult { Whole, FileEnded, SystemError };

// Reads length bytes at position of the open file into `into`: without moving the stream where the
// platform reads at a position in one call (pread), else by seeking first. With SystemError,
// LastSystemError tells why.
ReadAtResult ReadAt(std::FILE* stream, std::uint64_t position, unsigned char* into, std::size_t length) noexcept;

// The size of the open file, or -1 when it is no regular file or cannot be asked.
std::int64_t RegularFileSize(std::FILE* stream) noexcept;

// What changes when an open file is written to: its size and its modification time (in the
// platform's own units), asked of the open file itself, so a book replaced under its name (renamed
// over) does not count: the open file is still the old one, read whole.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileStamp&) const = default;
};

// False when the platform will not tell.
bool StampOf(std::FILE* stream, FileStamp* stamp) noexcept;

// Opens path for binary reading, like fopen(path, "rb"), but refuses at once whatever is not a
// regular file, and never waits on it: a FIFO without a writer, a terminal, a named pipe or a
// device would otherwise hold the conversion in its first read. With stamp, the opened file's
// StampOf goes there (left empty when the platform will not tell), from what opening asked anyway.
std::FILE* OpenRegularFileForReading(const char* path, SourceOpenFailure* failure,
                                     std::optional<FileStamp>* stamp = nullptr) noexcept;

// Creates or empties path for binary writing, like fopen(path, "wb"), at any depth (on Windows past
// the old path limit too, through the wide call); null with the system's error set when that fails.
std::FILE* CreateForWriting(const char* path) noexcept;

// True when path names an existing file that is the very file open as stream, however the
// path is spelled (another relative form, a link, another case).
bool IsSameFile(std::FILE* stream, const char* path) noexcept;

// True when both streams are open on the very same file.
bool IsSameOpenFile(std::FILE* one, std::FILE* other) noexcept;

}  // namespace engine_detail

#endif
