#include "jobs/book_task.h"

#include <optional>
#include <utility>

#include "base/file_system.h"
#include "jobs/interrupt_cleanup.h"
#include "jobs/temporary_target.h"

namespace {

bool IsSalvagedWhole(const ConvertDetails& details, bool salvage) {
  // Salvage goes on past damaged blocks; a failure of any other step still spoils the text.
  return salvage && !details.damagedBlocks.empty() && details.step == ConvertStep::Block &&
         details.fault != ConvertFault::OutOfMemory;
}

BookOutcome Finished(const ConvertDetails& details, bool salvage, BookStatus whole) {
  BookOutcome outcome;
  outcome.details = details;
  if (details.result == CONVERT_OK) {
    outcome.status = whole;
  } else {
    outcome.status = IsSalvagedWhole(details, salvage) ? BookStatus::Salvaged : BookStatus::Failed;
  }
  return outcome;
}

BookOutcome TargetFailure(ConvertDetails details, ConvertStep step, int systemError) {
  details.result = step == ConvertStep::CreateTarget ? CONVERT_ERR_OPEN_TARGET : CONVERT_ERR_WRITE;
  details.step = step;
  details.fault = ConvertFault::SystemError;
  details.systemError = systemError;
  BookOutcome outcome;
  outcome.details = std::move(details);
  return outcome;
}

BookOutcome Refused(ConvertDetails details, TargetRefusal refusal, PathEntry target = {}) {
  details.result = CONVERT_ERR_OPEN_TARGET;
  details.step = ConvertStep::CreateTarget;
  details.fault = ConvertFault::None;
  details.systemError = 0;
  BookOutcome outcome;
  outcome.details = std::move(details);
  outcome.refusal = refusal;
  outcome.target = target;
  return outcome;
}

// The engine creates a text only once the header and the index have read, so a book that failed
// before that has no text to keep.
bool TextWasBegun(const ConvertDetails& details) {
  return details.step == ConvertStep::Block || details.step == ConvertStep::WriteTarget;
}

// Whether the temporary file goes in place: a whole (or salvaged) text always, a failed book's text
// only by the desktop's rule, and never over a file that stands there now.
bool PutsInPlace(const BookOutcome& outcome, const BookTaskSettings& settings, const std::string& target) {
  if (outcome.status == BookStatus::Converted || outcome.status == BookStatus::Salvaged) return true;
  return settings.keepFailedTextWhereNew && TextWasBegun(outcome.details) && !PathExists(target);
}

}  // namespace

bool BookOutcome::DiskFull() const {
  const bool writing = details.step == ConvertStep::CreateTarget || details.step == ConvertStep::WriteTarget;
  return status == BookStatus::Failed && writing && details.fault == ConvertFault::SystemError &&
         IsDiskFull(details.systemError);
}

BookOutcome RunBookTask(const RunBook& book, const BookTaskSettings& settings, const std::function<void()>& placed,
                        const std::function<bool(const BookOutcome&)>& mayPlace) {
  const bool toFile = settings.WritesFiles();
  PathEntry entry;
  if (toFile) {
    // A derived name never leads a text into a device, a FIFO or a socket: writing would act on it or
    // wait for a reader, and the rename would put a file in the place of the entry.
    // Looked at once in the run already where nothing stood there; a run that skips existing texts
    // looks again, as another run may have written the text since.
    if (!book.targetSeenMissing || settings.skipExisting) entry = LookAtPath(book.target);
    if (IsSpecialKind(entry.kind) && !book.targetNamed) return Refused({}, TargetRefusal::NotRegularFile, entry);
    // A folder under the text's name is no text of the book, so it is never a reason to skip it, and a
    // text put in its place would have to remove the folder first.
    if (entry.kind == PathKind::Folder) {
      BookOutcome outcome = TargetFailure({}, ConvertStep::CreateTarget, 0);
      outcome.details.fault = ConvertFault::TargetIsFolder;
      return outcome;
    }
    if (settings.skipExisting && !book.nameContested && entry.kind != PathKind::Missing) {
      BookOutcome skipped;
      skipped.status = BookStatus::Skipped;
      return skipped;
    }
  }

  // Where the text goes, picked once: nowhere (a test), standard output, the target itself, or a
  // temporary file beside it.
  ConvertTarget target;
  std::optional<TemporaryTarget> temporary;
  if (settings.standardOutput != nullptr && !settings.test) {
    target.stream = settings.standardOutput;
  } else if (toFile && IsSpecialKind(entry.kind)) {
    // A device or a FIFO the user named as the target (-o /dev/null) is written to as it is.
    target.path = book.target.c_str();
  } else if (toFile) {
    const bool free = entry.kind == PathKind::Missing;
    temporary.emplace(book.target, free && settings.unnamedWhereFree ? TemporaryKind::UnnamedWhereFree
                                                                      : TemporaryKind::Named);
    if (temporary->cleanupTableFull()) return Refused({}, TargetRefusal::CleanupTableFull);
    if (temporary->error() != 0) return TargetFailure({}, ConvertStep::CreateTarget, temporary->error());
    target.stream = temporary->stream();
    target.streamIsNew = true;
    // Where nothing stood at the name no book of the run stands there; a file that came since is
    // never replaced by the unnamed file's link, and the named file's commit looks again.
    if (!free) target.finalPath = book.target.c_str();
  }

  ConvertOptions options;
  options.encoding = settings.encoding;
  options.salvage = settings.salvage;
  options.blockWorkers = settings.blockWorkers;
  BookOutcome outcome = Finished(ConvertEbk2Book(book.source.c_str(), target, options), settings.salvage,
                                 settings.test ? BookStatus::Tested : BookStatus::Converted);
  if (!temporary || !PutsInPlace(outcome, settings, book.target)) return outcome;
  // The text reaches the file before the book waits for its turn, so placing it in turn, one book
  // after another, costs little more than the rename; a write that fails still fails at Commit.
  if (mayPlace) std::fflush(temporary->stream());
  if (mayPlace && !mayPlace(static_cast<const BookOutcome&>(outcome))) {
    outcome.withheld = true;  // the destructor removes the temporary file, never renamed
    return outcome;
  }

  CommitResult committed;
  {
    InterruptHold hold;  // the rename inside Commit and the count below are one step
    committed = temporary->Commit(settings.sync);
    if (committed.Done() && outcome.status == BookStatus::Converted && placed) placed();
  }
  // A failed book stays failed for its own reason, whether or not its text could be put in place.
  if (committed.Done() || outcome.status == BookStatus::Failed) return outcome;
  // The name came to lead to a device or a FIFO while the book was converted.
  if (IsSpecialKind(committed.refused.kind)) {
    return Refused(std::move(outcome.details), TargetRefusal::NotRegularFile, committed.refused);
  }
  return TargetFailure(std::move(outcome.details),
                       committed.closeFailed ? ConvertStep::WriteTarget : ConvertStep::CreateTarget, committed.error);
}
