#include "jobs/distinct_targets.h"

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/path_rules.h"
#include "jobs/name_key.h"
#include "jobs/shared_work.h"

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

// The rule itself, on keys: keys[i] files wanted[i]; keyOf gives the key of a numbered name of book i.
// A wanted name that isBook says is a book of the run goes to a number (only the book itself can want it
// otherwise, and is refused); a numbered name that isBookName says is a book is passed over.
template <typename KeyOf, typename IsBookName>
std::vector<std::string> Distinct(const std::vector<std::string>& wanted, const std::vector<std::string>& keys,
                                  const std::vector<bool>& isBook, const PathSyntax& syntax, KeyOf keyOf,
                                  IsBookName isBookName) {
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
    const bool wantsABook = i < isBook.size() && isBook[i];
    if (!wantsABook && given.insert(keys[i]).second) {
      result.push_back(wanted[i]);
      continue;
    }
    const std::string::size_type position = NumberPosition(wanted[i], syntax);
    unsigned long& number = nextNumber.try_emplace(keys[i], 2).first->second;
    for (;; ++number) {
      std::string candidate = Numbered(wanted[i], position, number);
      std::string candidateKey = keyOf(i, candidate);
      if (wantedKeys.count(candidateKey) != 0 || given.count(candidateKey) != 0 || isBookName(candidate)) continue;
      given.insert(std::move(candidateKey));
      result.push_back(std::move(candidate));
      ++number;
      break;
    }
  }
  return result;
}

}  // namespace

std::vector<std::string> MakeTargetsDistinct(const std::vector<std::string>& wanted, const PathSyntax& syntax,
                                             NameMatching matching) {
  std::vector<std::string> keys;
  keys.reserve(wanted.size());
  for (const std::string& name : wanted) keys.push_back(NameKey(name, syntax, matching));
  return Distinct(
      wanted, keys, {}, syntax, [&](std::size_t, const std::string& name) { return NameKey(name, syntax, matching); },
      [](const std::string&) { return false; });
}

std::vector<std::string> MakeTargetsDistinct(const std::vector<FiledTarget>& wanted,
                                             const std::function<bool(const std::string&)>& isBookName,
                                             std::vector<bool>& contested, unsigned workers) {
  const PathSyntax syntax = NativePathSyntax();
  const NameMatching matching = NativeNameMatching();
  // Names of two folders never clash, so each folder's books are numbered on their own, by keys of the
  // name alone, and many folders share the work out (a run of 50 folders names its books on every core).
  std::vector<std::vector<std::size_t>> groups;
  {
    std::unordered_map<std::string_view, std::size_t> groupOf;
    std::size_t group = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const std::string_view key = wanted[i].folderKey;
      // Books of one folder mostly stand together: the map is asked once per run of them.
      if (i == 0 || key != wanted[i - 1].folderKey) {
        group = groupOf.try_emplace(key, groups.size()).first->second;
        if (group == groups.size()) groups.emplace_back();
      }
      groups[group].push_back(i);
    }
  }
  std::vector<std::string> result(wanted.size());
  // Not vector<bool>, whose bits two folders' books could share in one word.
  std::vector<char> isContested(wanted.size(), 0);
  std::mutex asking;  // isBookName looks at files and its own caches: one question at a time
  const auto nameGroup = [&](const std::vector<std::size_t>& group) {
    std::vector<std::string> paths;
    std::vector<std::string> keys;
    std::vector<bool> isBook;
    paths.reserve(group.size());
    keys.reserve(group.size());
    isBook.reserve(group.size());
    std::unordered_map<std::string, std::size_t> wantedBy;
    for (const std::size_t i : group) {
      paths.emplace_back(wanted[i].path);
      keys.push_back(NameKey(FileNameOf(paths.back(), syntax), syntax, matching));
      isBook.push_back(wanted[i].isABook || wanted[i].isARunFolder);
      ++wantedBy[keys.back()];
    }
    std::vector<std::string> named = Distinct(
        paths, keys, isBook, syntax,
        [&](std::size_t, const std::string& name) { return NameKey(FileNameOf(name, syntax), syntax, matching); },
        [&](const std::string& name) {
          std::lock_guard<std::mutex> lock(asking);
          return isBookName(name);
        });
    for (std::size_t g = 0; g < group.size(); ++g) {
      isContested[group[g]] = isBook[g] || wantedBy[keys[g]] > 1;
      result[group[g]] = std::move(named[g]);
    }
  };
  RunOnWorkers(groups.size(), workers, [&](std::size_t g) { nameGroup(groups[g]); });
  contested.assign(isContested.begin(), isContested.end());
  return result;
}

std::vector<std::string> MakeTargetsDistinct(const std::vector<std::string>& wanted) {
  return MakeTargetsDistinct(wanted, NativePathSyntax(), NativeNameMatching());
}
