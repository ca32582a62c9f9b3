#include "jobs/distinct_targets.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "jobs/name_key.h"

namespace {

// Where " (n)" goes: before the extension of the file name, or at the end when the file name has none.
// Found by whole characters, so neither a dot in a folder name nor the second byte of a double-byte
// character counts.
std::string::size_type NumberPosition(std::string_view path, const PathSyntax& syntax) {
  const std::string_view::size_type dot = ExtensionDot(path, syntax);
  return dot == std::string_view::npos ? path.size() : dot;
}

std::string Numbered(std::string_view path, std::string::size_type position, unsigned long number) {
  std::string result(path.substr(0, position));
  result += " (";
  result += std::to_string(number);
  result += ')';
  result += path.substr(position);
  return result;
}

}  // namespace

std::vector<std::string> MakeTargetsDistinct(const std::vector<std::string>& wanted, const PathSyntax& syntax,
                                             NameMatching matching) {
  std::vector<std::string> keys;
  keys.reserve(wanted.size());
  for (const std::string& name : wanted) keys.push_back(NameKey(name, syntax, matching));
  // A number is never handed out when some book wants that name for itself, even one that comes later:
  // that book would then lose its own name to a number.
  const std::unordered_set<std::string> wantedKeys(keys.begin(), keys.end());
  std::unordered_set<std::string> given;
  given.reserve(wanted.size());
  // The next number to try for each wanted name. Every number below it is wanted or given already, and
  // stays so, so no book tries a number twice and a run of n equal names costs O(n), not O(n^2).
  std::unordered_map<std::string, unsigned long> nextNumber;

  std::vector<std::string> result;
  result.reserve(wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (given.insert(keys[i]).second) {
      result.push_back(wanted[i]);
      continue;
    }
    const std::string::size_type position = NumberPosition(wanted[i], syntax);
    unsigned long& number = nextNumber.try_emplace(keys[i], 2).first->second;
    for (;; ++number) {
      std::string candidate = Numbered(wanted[i], position, number);
      std::string candidateKey = NameKey(candidate, syntax, matching);
      if (wantedKeys.count(candidateKey) != 0 || given.count(candidateKey) != 0) continue;
      given.insert(std::move(candidateKey));
      result.push_back(std::move(candidate));
      ++number;
      break;
    }
  }
  return result;
}

std::vector<std::string> MakeTargetsDistinct(const std::vector<std::string>& wanted) {
  return MakeTargetsDistinct(wanted, NativePathSyntax(), NativeNameMatching());
}
