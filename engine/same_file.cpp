// Whether a name or a stream is the book being read, by the identity the base layer reads for every layer.
#include <optional>
#include <string>

#include "base/file_identity.h"
#include "engine/book_file.h"
#include "engine/file_platform.h"

namespace engine_detail {

bool IsSameFile(const BookFile& book, const char* path) noexcept {
  try {
    const std::optional<FileIdentity> open = book.Identity();
    return open && open == IdentifyFile(path);
  } catch (...) {
    return false;  // no memory for the path: not known to be the same
  }
}

bool IsSameOpenFile(const BookFile& book, std::FILE* other) noexcept {
  const std::optional<FileIdentity> a = book.Identity();
  return a && a == IdentifyOpenFile(other);
}

}  // namespace engine_detail
