// One book of a run: skipped, tested, or converted through a temporary file beside its target that is
// put in place only when the text is whole (or, with salvage, holds everything that could be
// recovered; or, by the desktop's rule, when a failed book's text has no older file to spoil).
#ifndef PAGEWISP_JOBS_BOOK_TASK_H
#define PAGEWISP_JOBS_BOOK_TASK_H

#include <cstdio>
#include <functional>
#include <string>

#include "base/path_kind.h"
#include "engine/book_conversion.h"

// A book and the text file it writes.
struct RunBook {
  std::string source;
  std::string target;  // empty when nothing is written to a file (a test, standard output)
  // Another book of the run wanted the same text file, or it is a book of the run: its text name says
  // nothing of which book it holds, so skipExisting never skips it. Set by the run.
  bool nameContested = false;
  // The user named this very file as the target (-o FILE with one book; the desktop's target field),
  // rather than having it derived from the book: a device or a FIFO there is written into as it is.
  // A derived name that leads to one fails the book instead. Cleared when the run numbers the name.
  bool targetNamed = false;
  // Nothing stood at target when the run made the names distinct (AssignTargets looked), so the book
  // need not look again before it begins its text: a file that came since is never replaced by the
  // unnamed text's link, and a named temporary file's commit looks at the name itself. Set by the run.
  bool targetSeenMissing = false;
};

// The one rule for whether a run writes text files, for the settings below and a front end's options.
constexpr bool WritesTextFiles(bool test, bool toStandardOutput) { return !test && !toStandardOutput; }

struct BookTaskSettings {
  TextEncoding encoding = TextEncoding::Utf16Le;
  bool salvage = false;
  bool test = false;                        // read and inflate only
  std::FILE* standardOutput = nullptr;      // set: the text goes there, not to book.target
  bool skipExisting = false;  // books whose name is contested are converted all the same
  bool sync = false;  // each text on the disk before it is renamed into place, and its folder after (--sync)
  // A book that fails after its text was begun leaves that text (FF FE and the blocks before the
  // failing one) where no file of its name stands; an older file of its name is left untouched.
  // Without it a failed book leaves nothing.
  bool keepFailedTextWhereNew = false;
  unsigned blockWorkers = 1;  // threads inflating one book's blocks (ConvertOptions::blockWorkers)
  // A text whose name is free is written as an unnamed file and linked in (TemporaryKind). Off, every
  // text takes a temporary name, as on a file system without unnamed files: for the tests of that way.
  bool unnamedWhereFree = true;

  // Whether the run writes text files at all: not when it only tests, nor onto standard output.
  bool WritesFiles() const { return WritesTextFiles(test, standardOutput != nullptr); }
};

enum class BookStatus {
  Converted,  // the text is in place (or on standard output)
  Tested,     // read and inflated whole
  Skipped,    // its text file existed
  Salvaged,   // damaged blocks left out; the text holds the rest (a failure all the same)
  Failed,     // nothing written (but see keepFailedTextWhereNew); an older text file is untouched
};

// Why a text was not put at its target, where neither the book nor a system call is to blame.
enum class TargetRefusal {
  None,
  NotRegularFile,    // its name leads to a FIFO, a socket or a device (target says which): left as it is
  CleanupTableFull,  // every slot of the interrupt cleanup table was taken: no temporary file was made
};

struct BookOutcome {
  BookStatus status = BookStatus::Failed;
  ConvertDetails details;
  TargetRefusal refusal = TargetRefusal::None;  // with Failed
  PathEntry target;                             // with NotRegularFile: what stands at the text's name
  // Its text was made but not put in place, because a book before it in the run's order failed
  // (RunBookTask's mayPlace said no); its temporary file is gone.
  bool withheld = false;

  bool IsFailure() const { return status == BookStatus::Failed || status == BookStatus::Salvaged; }
  // Its text could not be written for lack of space (or of quota).
  bool DiskFull() const;
};

// placed, when given, is called when the book's converted text was renamed into place, in the same
// InterruptHold as the rename, so an interrupt finds the text both in place and counted or neither.
// mayPlace, when given, is asked with the book's outcome once its text is whole in the temporary file
// and would go in place (a failed book's too, by keepFailedTextWhereNew): false removes it unseen.
BookOutcome RunBookTask(const RunBook& book, const BookTaskSettings& settings,
                        const std::function<void()>& placed = {},
                        const std::function<bool(const BookOutcome&)>& mayPlace = {});

#endif
