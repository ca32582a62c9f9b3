// The little the engine needs from the platform beyond standard C streams.
#ifndef PAGEWISP_ENGINE_FILE_PLATFORM_H
#define PAGEWISP_ENGINE_FILE_PLATFORM_H

#include <cstdint>
#include <cstdio>

namespace engine_detail {

// Positions the stream at a 64-bit offset from the start of the file.
bool SeekFromStart(std::FILE* stream, std::uint64_t position) noexcept;

// The size of the open file, or -1 when it is no regular file or cannot be asked.
std::int64_t RegularFileSize(std::FILE* stream) noexcept;

// True when path names an existing file that is the very file open as stream, however the
// path is spelled (another relative form, a link, another case).
bool IsSameFile(std::FILE* stream, const char* path) noexcept;

}  // namespace engine_detail

#endif
