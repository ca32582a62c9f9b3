#include "cli/temporary_target.h"

#include "jobs/path_rules.h"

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
  path.append(".").append(name).append(".").append(letters).append(".part");
  return path;
}
