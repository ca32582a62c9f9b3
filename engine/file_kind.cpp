#include "engine/file_kind.h"

#include <algorithm>
#include <string_view>

#include "engine/book_file.h"

namespace engine_detail {
namespace {

bool HasAt(std::span<const unsigned char> bytes, std::size_t at, std::string_view magic) {
  if (bytes.size() < at + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char m, unsigned char b) { return static_cast<unsigned char>(m) == b; });
}

// Line ends, tabs and form feeds are what text holds of the controls; any other control byte
// (NUL above all) is binary. Bytes from 0x80 are taken as text whatever the encoding, UTF-8 or a
// double-byte code page alike: only a guess hangs on it.
bool LooksLikeText(std::span<const unsigned char> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) {
    return b >= 0x20 ? b != 0x7F : b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == '\v';
  });
}

struct Magic {
  std::size_t at;
  std::string_view bytes;
  FileKind kind;
};

// First match wins: the EPUB line stands before ZIP's, whose container it is.
constexpr Magic kMagics[] = {
    {0, "\xFF\xD8\xFF", FileKind::Jpeg},
    {0, "\x89PNG\r\n\x1A\n", FileKind::Png},
    {0, "GIF87a", FileKind::Gif},
    {0, "GIF89a", FileKind::Gif},
    {8, "WEBP", FileKind::WebP},  // behind "RIFF" and a size, checked below
    {0, "%PDF-", FileKind::Pdf},
    {30, "mimetypeapplication/epub+zip", FileKind::Epub},  // the first entry of the ZIP archive
    {0, "PK\x03\x04", FileKind::Zip},
    {0, "PK\x05\x06", FileKind::Zip},  // an empty archive
    {0, "Rar!\x1A\x07", FileKind::Rar},
    {0, "7z\xBC\xAF\x27\x1C", FileKind::SevenZip},
    {0, "\x1F\x8B", FileKind::Gzip},
    {60, "BOOKMOBI", FileKind::Mobi},
    {0, "\xFF\xFE", FileKind::Utf16Text},
    {0, "\xFE\xFF", FileKind::Utf16Text},
};

bool Matches(std::span<const unsigned char> bytes, const Magic& magic) {
  if (!HasAt(bytes, magic.at, magic.bytes)) return false;
  if (magic.kind == FileKind::WebP) return HasAt(bytes, 0, "RIFF");
  if (magic.kind == FileKind::Epub) return HasAt(bytes, 0, "PK\x03\x04");
  return true;
}

}  // namespace

FileKind GuessFileKind(std::span<const unsigned char> start) noexcept {
  if (start.empty()) return FileKind::Empty;
  for (const Magic& magic : kMagics) {
    if (Matches(start, magic)) return magic.kind;
  }
  return LooksLikeText(start) ? FileKind::Text : FileKind::Unknown;
}

FileStart ReadFileStart(BookFile& source) noexcept {
  FileStart start;
  const std::int64_t got = source.ReadUpTo(0, start.bytes, sizeof start.bytes);
  start.readable = got >= 0;
  start.length = got > 0 ? static_cast<std::size_t>(got) : 0;
  return start;
}

}  // namespace engine_detail
