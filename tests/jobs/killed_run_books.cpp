/*
 * Writes the books and one older text to disk in the constructor, then works out from a book's
 * index alone what its text should hold, so a test can compare that with the folder after the
 * kill.
 */
#include "tests/jobs/killed_run_books.h"

#include "base/path_rules.h"
#include "jobs/temporary_target.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/jobs/native_files.h"

namespace killedrun {

namespace {
const std::string kOlderText = "older text";
}

std::string Name(int i) {
  std::string name = "k";
  // Counting from 100 keeps three digits for every book, so names sort in book order: k100 to
  // k129.
  name += std::to_string(100 + i);
  return name;
}

std::size_t TemporaryFilesIn(const std::string& folder) {
  std::size_t count = 0;
  for (const std::string& name : NamesIn(folder)) count += HasTemporaryNameForm(name) ? 1 : 0;
  return count;
}

KilledRunBooks::KilledRunBooks(const std::string& folder) : folder_(folder) {
  for (int i = 0; i < kBooks; ++i) {
    books_.push_back(JoinPath(folder_, Name(i) + ".ebk2"));
    nativefiles::Write(books_.back(), nativefiles::BookOf("书" + Name(i)));
  }
  // Book 12, k112.txt; TextAfterTheKill knows it again by this path.
  olderLater_ = TextOf(static_cast<int>(kHeld) + 2);
  nativefiles::Write(olderLater_, kOlderText);
}

std::string KilledRunBooks::TextOf(int i) const { return JoinPath(folder_, Name(i) + ".txt"); }

bool KilledRunBooks::TextsBeforeTheHeldBookInPlace() const {
  for (std::size_t i = 0; i < kHeld; ++i) {
    // Tests presence only, not content.
    if (!nativefiles::Exists(TextOf(static_cast<int>(i)))) return false;
  }
  return true;
}

std::optional<std::string> KilledRunBooks::TextAfterTheKill(int i) const {
  if (i < static_cast<int>(kHeld)) return nativefiles::TextFileOf("书" + Name(i));
  if (TextOf(i) == olderLater_) return kOlderText;
  return std::nullopt;
}

}  // namespace killedrun
