#include "cli/temporary_target.h"

#include "jobs/path_rules.h"

namespace {

// A name near the file system's limit of 255 bytes would be too long with the marks around it. Only
// uniqueness matters, so a long name is cut after an ASCII byte, never inside a character of UTF-8 or
// of a double-byte code page.
std::string ShortenedName(const std::string& name) {
  constexpr std::size_t kKept = 64;
  if (name.size() <= kKept) return name;
  std::size_t cut = kKept;
  while (cut > 0 && static_cast<unsigned char>(name[cut - 1]) >= 0x80) --cut;
  return cut > 0 ? name.substr(0, cut) : std::string("text");
}

}  // namespace

std::string TemporaryNameFor(const std::string& target, std::uint64_t salt) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // splitmix64: neighbouring salts give unrelated letters.
  std::uint64_t x = salt + 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  std::string letters;
  for (int i = 0; i < 6; ++i, x /= 36) letters += kLetters[x % 36];
  const std::string name = FileNameOf(target);
  std::string path = target.substr(0, target.size() - name.size());
  path.append(".").append(ShortenedName(name)).append(".").append(letters).append(".part");
  return path;
}
