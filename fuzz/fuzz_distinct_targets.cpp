// Arbitrary runs of wanted text file names through MakeTargetsDistinct, in code page 936 with backslashes
// and in the native syntax, matching bytewise and ignoring case. No two results may be one file, the
// first book wanting a name keeps it, and every other one gets its own name with the lowest free number.
// Input: byte 0 picks the syntax and the matching; the rest is the wanted names, split at NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/path_syntax.h"
#include "jobs/distinct_targets.h"

namespace {

void Check(bool holds, const char* what, std::size_t book) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s (book %zu)\n", what, book);
  std::abort();
}

// What the file system takes for one name, written apart from the library: A-Z folded only where they
// stand as characters of their own.
std::string Key(std::string_view name, const PathSyntax& syntax, NameMatching matching) {
  std::string key(name);
  if (matching == NameMatching::Bytewise) return key;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (syntax.isLeadByte != nullptr && syntax.isLeadByte(static_cast<unsigned char>(key[i]))) {
      ++i;
      continue;
    }
    if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
  }
  return key;
}

// Where the number belongs: before the last dot behind the last separator, by whole characters.
std::size_t NumberPosition(std::string_view name, const PathSyntax& syntax) {
  std::size_t position = name.size();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (syntax.isLeadByte != nullptr && syntax.isLeadByte(static_cast<unsigned char>(name[i]))) {
      ++i;
      continue;
    }
    if (name[i] == syntax.separator) position = name.size();
    else if (name[i] == '.') position = i;
  }
  return position;
}

std::string Numbered(std::string_view name, std::size_t position, unsigned long number) {
  return std::string(name.substr(0, position)) + " (" + std::to_string(number) + ")" + std::string(name.substr(position));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const PathSyntax syntax = (data[0] & 1) ? Cp936PathSyntax() : NativePathSyntax();
  const NameMatching matching = (data[0] & 2) ? NameMatching::IgnoringCase : NameMatching::Bytewise;
  std::vector<std::string> wanted;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t end = std::min(rest.find('\0', start), rest.size());
    wanted.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }

  const std::vector<std::string> got = MakeTargetsDistinct(wanted, syntax, matching);
  Check(got.size() == wanted.size(), "one target per book", 0);

  std::unordered_set<std::string> wantedKeys;
  for (const std::string& name : wanted) wantedKeys.insert(Key(name, syntax, matching));
  std::unordered_set<std::string> given;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::string wantedKey = Key(wanted[i], syntax, matching);
    if (given.count(wantedKey) == 0) {
      Check(got[i] == wanted[i], "the first book wanting a name keeps it", i);
    } else {
      // The lowest number whose name no book wants and none was given.
      const std::size_t position = NumberPosition(wanted[i], syntax);
      unsigned long number = 2;
      while (wantedKeys.count(Key(Numbered(wanted[i], position, number), syntax, matching)) != 0 ||
             given.count(Key(Numbered(wanted[i], position, number), syntax, matching)) != 0)
        ++number;
      Check(got[i] == Numbered(wanted[i], position, number), "a later book gets the lowest free number", i);
    }
    Check(given.insert(Key(got[i], syntax, matching)).second, "no two books write one file", i);
  }
  return 0;
}
