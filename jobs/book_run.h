// One conversion run, under both front ends: the books and where their texts go in, what became of
// each book out, in the books' order. The run owns how a text is written (distinct names, a
// temporary file renamed into place, cleanup on interrupt), how many books are converted at once and
// when to stop. A front end follows it, and stops it, through RunObserver: the one interface between
// the run and the command line's report or the desktop's run object.
#ifndef PAGEWISP_JOBS_BOOK_RUN_H
#define PAGEWISP_JOBS_BOOK_RUN_H

#include <cstddef>
#include <string>
#include <vector>

#include "jobs/book_task.h"

// Whatever the policy, a book that finds the disk full stops the run as AtFirstFailure does: every
// later book would fail the same way, and a book under way would take the space another frees.
enum class StopPolicy {
  GoOn,            // every book is tried
  AtFirstFailure,  // no book starts after one failed (books under way finish and are delivered)
};

struct RunOptions {
  BookTaskSettings book;
  StopPolicy stop = StopPolicy::GoOn;
  unsigned workers = 1;  // books converted at once; 1 converts on the calling thread
  // Workers take books of different target folders at once where the books allow it, since the
  // system changes one folder's entries one at a time (OrderedTasks::lanes): a book may then start
  // before an earlier one, while delivery, the counts and the stop rules stay in the books' order.
  // Off, books start in their order, so no book is under way before every earlier one has started.
  // Not with placeInOrder, whose books wait for their turn: they start in order.
  bool spreadOverFolders = false;
  // With any number of workers, the run ends exactly as one book at a time with AtFirstFailure would:
  // a book's text goes in place only once every book before it succeeded (PlacementTurns), no book
  // starts once one failed, and the observer hears of no book after the first failure in order.
  bool placeInOrder = false;
  // Where texts go to files, a book that wants the file an earlier book of the run wants, or a file
  // that is a book of the run, gets the next free "name (n).txt" (AssignTargets).
  bool distinctTargets = true;
  // An interrupt (Ctrl-C, SIGTERM, SIGHUP, SIGPIPE) removes the temporary files in flight and ends the
  // process (jobs/interrupt_cleanup.h). For a console program, which names itself here: the interrupt
  // then ends with one line on standard error saying how far the run got.
  bool cleanUpOnInterrupt = false;
  const char* programName = nullptr;
};

// What a front end hears of a run. Every member has a default that does nothing.
class RunObserver {
public:
  virtual ~RunObserver() = default;
  // Asked before each book starts and at each entry a listing meets, on whichever thread does that
  // work: true stops the run there (no book starts after it; books under way finish). The one way to
  // stop a run.
  virtual bool StopRequested() { return false; }
  // A folder listing has found filesFound files so far.
  virtual void Listed(std::size_t filesFound) { (void)filesFound; }
  // Book index (from 0) of total is about to be converted, on the thread that converts it.
  virtual void Starting(std::size_t index, std::size_t total) { (void)index; (void)total; }
  // On the thread that called Run, each time a book finished, in any order: finishedCount so far. In
  // placeInOrder, in the books' order once each is done with and not failed: books 0 to finishedCount
  // - 1 are then all in place (or skipped).
  virtual void Finished(std::size_t finishedCount, std::size_t total, const RunBook& book) {
    (void)finishedCount; (void)total; (void)book;
  }
  // On the thread converting book index, before its text is put in place: the line Delivered will
  // print for it once converted, which an interrupt prints instead when it comes first (empty: none).
  virtual std::string InPlaceLine(std::size_t index, const RunBook& book) {
    (void)index; (void)book;
    return {};
  }
  // On the thread that called Run, in the books' order. book.target is the file written.
  virtual void Delivered(std::size_t index, const RunBook& book, const BookOutcome& outcome) {
    (void)index; (void)book; (void)outcome;
  }
};

// What both front ends read of a run once it ended; neither counts it again.
struct RunSummary {
  std::size_t started = 0;  // books tried; in the books' order (no spreading) books 0 to started - 1
  // The first book never tried (the number of books when every one was); with spreading, books
  // after it may have been tried before the run stopped.
  std::size_t firstNotTried = 0;
  std::size_t triedAfterFirstNotTried = 0;  // with spreading: books after it tried all the same
  std::size_t failures = 0;                 // books that failed (a salvaged book too)
  ConvertResult firstFailure = CONVERT_OK;  // the code of the first failed book in the books' order
  bool stopRequested = false;               // the observer asked for a stop
  // A text could not be written for lack of space (or of quota), so the run stopped: the system's
  // error of the first book in the books' order that found it so, else 0.
  int diskFullError = 0;
  bool DiskFull() const { return diskFullError != 0; }
};

class BookRun {
public:
  BookRun(RunOptions options, RunObserver& observer);
  BookRun(const BookRun&) = delete;
  BookRun& operator=(const BookRun&) = delete;

  // Converts the books. Their targets are made distinct first (see RunOptions), in place, so the
  // caller sees the files written.
  RunSummary Run(std::vector<RunBook>& books);

private:
  RunOptions options_;
  RunObserver& observer_;
};

#endif
