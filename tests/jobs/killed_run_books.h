// The books of a desktop run that is killed inside one of them, on any platform: what is written
// before the run starts, and what each text's name must hold once it was killed.
#ifndef PAGEWISP_TESTS_JOBS_KILLED_RUN_BOOKS_H
#define PAGEWISP_TESTS_JOBS_KILLED_RUN_BOOKS_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace killedrun {

constexpr int kBooks = 30;
constexpr std::size_t kHeld = 10;  // the book the run is killed in
constexpr unsigned kWorkers = 6;   // so that kWorkers - 1 later books wait, whole, for the held one

// k100, k101, ...: the name of book i without its extension.
std::string Name(int i);

// Files in folder under a temporary name.
std::size_t TemporaryFilesIn(const std::string& folder);

// kBooks books in folder, k100.ebk2 on, each holding 书 and its name, and an older text at the name
// of a book two after the held one, which the kill must leave as it was.
class KilledRunBooks {
public:
  explicit KilledRunBooks(const std::string& folder);

  const std::vector<std::string>& Books() const { return books_; }
  std::string TextOf(int i) const;
  // Every book before the held one has its text in place.
  bool TextsBeforeTheHeldBookInPlace() const;
  // What the text of book i holds after the kill: the books before the held one whole, the older
  // text as it was; nothing (no file) for every other book at or after the held one.
  std::optional<std::string> TextAfterTheKill(int i) const;

private:
  std::string folder_;
  std::vector<std::string> books_;
  std::string olderLater_;
};

}  // namespace killedrun

#endif
