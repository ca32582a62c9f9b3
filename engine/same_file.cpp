// Whether two names or streams are one file, by the identity the base layer reads for every layer.
#include <optional>
#include <string>

#include "base/file_identity.h"
#include "engine/file_platform.h"

namespace engine_detail {

bool IsSameFile(std::FILE* stream, const char* path) noexcept {
  try {
    const std::optional<FileIdentity> open = IdentifyOpenFile(stream);
    return open && open == IdentifyFile(path);
  } catch (...) {
    return false;  // no memory for the path: not known to be the same
  }
}

bool IsSameOpenFile(std::FILE* one, std::FILE* other) noexcept {
  const std::optional<FileIdentity> a = IdentifyOpenFile(one);
  return a && a == IdentifyOpenFile(other);
}

}  // namespace engine_detail
