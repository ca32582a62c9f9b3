// Temporary text files in flight, removed when the run is interrupted (Ctrl-C, SIGTERM, SIGHUP,
// SIGPIPE), so that an interrupted run leaves nothing half-written behind.
#ifndef PAGEWISP_JOBS_INTERRUPT_CLEANUP_H
#define PAGEWISP_JOBS_INTERRUPT_CLEANUP_H

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kExitInterrupted = 130;  // SIGINT, Ctrl-C
inline constexpr int kExitTerminated = 143;   // SIGTERM; on Windows Ctrl-Break and closing the console
inline constexpr int kExitHungUp = 129;       // SIGHUP: the terminal or the session closed
// SIGPIPE (the reader of an output went away) is raised again once the files are removed, as a
// pipeline expects of its members.

// Files that can be in flight at once: one per book converted at once.
inline constexpr int kTemporarySlots = 64;

// From then on an interrupt removes every registered file and ends the process with the status above.
// With programName (not null) it first writes one line to standard error: how far the run of
// totalBooks got, from the counts below.
void InstallInterruptCleanup(const char* programName = nullptr, std::size_t totalBooks = 0);

// The run's progress, for that line: a book starts; a book ends (converted: its text is in place,
// or on standard output). A text renamed into place is counted by CountPlacedText instead, inside
// the InterruptHold of its rename, so the handler never finds a text in place that it does not count.
void CountStartedBook();
void CountFinishedBook(bool converted);
void CountPlacedText(std::size_t book);

// With -v the caller prints a line for each text in place, in the books' order, so a text can be in
// place while its line waits for an earlier book. An interrupt prints those lines itself: the line of
// each book is set before its text is placed, and marked printed inside a printing InterruptHold.
// The run owns the table and shows it to the handler (null: none) inside an InterruptHold.
class InPlaceLines {
public:
  explicit InPlaceLines(std::size_t books);
  InPlaceLines(const InPlaceLines&) = delete;
  InPlaceLines& operator=(const InPlaceLines&) = delete;

  void Set(std::size_t book, std::string line);  // before its text is placed; empty: no line
  void Placed(std::size_t book);                  // by CountPlacedText, in the rename's hold
  void Printed(std::size_t book);                 // the caller printed it, inside a printing hold (frees it)

  // For the handler: plain reads of memory written before the state said so.
  std::size_t size() const { return books_; }
  bool PlacedUnprinted(std::size_t book) const { return state_[book].load() == kInPlace; }
  const std::string& Line(std::size_t book) const { return lines_[book]; }

private:
  enum : unsigned char { kNone = 0, kInPlace = 1, kPrinted = 2 };
  std::size_t books_;
  std::vector<std::string> lines_;
  std::unique_ptr<std::atomic<unsigned char>[]> state_;
};
void ShowInPlaceLines(InPlaceLines* lines);

// Registers path, which is about to be created or was created by this process. Returns the slot to
// release, or one of the two failures below (the caller must not create the file then).
int RegisterTemporaryFile(const char* path);
inline constexpr int kPathTooLongForCleanup = -1;
inline constexpr int kCleanupTableFull = -2;  // every one of the kTemporarySlots is taken

// The file at slot was renamed or removed: an interrupt leaves its path alone from now on.
void ReleaseTemporaryFile(int slot);

// While alive, an interrupt waits: creating a file and registering it, or renaming it and releasing
// it, happen as one step for the handler, whichever thread it runs on. Holds nest on one thread.
// A printing hold covers a line printed and marked printed: the handler removes the files without
// waiting for it (a terminal may block a write), and waits for it only before its own lines.
class InterruptHold {
public:
  explicit InterruptHold(bool printing = false);
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;

private:
  bool printing_;
};

// The table behind the functions above, for the POSIX and Windows sides of the handler. Everything here
// may be called from a signal handler: lock-free atomics and plain memory only.
namespace interrupt_detail {

// A thread between creating a file and registering it (or renaming and releasing it) is inside a
// critical step; the handler waits for every such step to end before it removes files. A step that
// starts once the handler runs never ends: the handler ends the process.
void EnterStep(bool printing = false);
void LeaveStep(bool printing = false);

// From now on a step that starts never ends (the handler ends the process); steps under way go on.
void StopNewSteps();

// Called by the handler: waits for the steps under way, then calls remove on every registered path.
// Only the first caller returns: a later one waits for the end the first one brings.
void RemoveEveryRegisteredFile(void (*remove)(const char* path));

// Called by the handler after the files are gone, before it writes anything: waits for the printing
// steps under way (a line half written by the caller would take the handler's first words).
void WaitForPrinting();
// Then: passes each line of a text in place that the caller has not printed, with its line end, to write.
void WriteInPlaceLines(void (*write)(const char* text, std::size_t length));

// Called by the handler: "NAME: stopped by CAUSE: C of T books converted, U under way, N not
// tried" and a line end, passed to write in pieces; nothing without a program name.
void WriteProgressLine(const char* cause, void (*write)(const char* text, std::size_t length));
// The run the line speaks of; its counts start at 0.
void SetRunForProgressLine(const char* programName, std::size_t totalBooks);

}  // namespace interrupt_detail

#endif
