/*
 * Converts one planned book and reports how it went. RunBookTask picks the destination in a fixed
 * order: none for a test, standard output, a special file written in place, or else a temporary
 * that is put in place through Commit. Finished turns the converter's details into a status, and
 * TargetFailure builds the outcome when the temporary cannot be made or committed.
 */
#include "cli/book_task.h"

#include "cli/file_system.h"
#include "cli/temporary_target.h"

namespace {

bool IsSalvagedWhole(const ConvertDetails& details, bool salvage) {
  // Salvage goes on past damaged blocks; a failure of any other step still spoils the text.
  return salvage && !details.damagedBlocks.empty() && details.step == ConvertStep::Block &&
         details.fault != ConvertFault::OutOfMemory;
}

// whole is used only for CONVERT_OK; otherwise the book is Salvaged or Failed, whatever the caller
// passed.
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

// Overwrites only the result, step, fault and system error, so damaged blocks recorded during a
// salvage stay in the details.
BookOutcome TargetFailure(ConvertDetails details, ConvertStep step, int systemError) {
  details.result = step == ConvertStep::CreateTarget ? CONVERT_ERR_OPEN_TARGET : CONVERT_ERR_WRITE;
  details.step = step;
  details.fault = ConvertFault::SystemError;
  details.systemError = systemError;
  return {BookStatus::Failed, std::move(details)};
}

}  // namespace

BookOutcome RunBookTask(const PlannedBook& book, const BookTaskSettings& settings) {
  ConvertOptions options;
  options.encoding = settings.encoding;
  options.salvage = settings.salvage;

  if (settings.test) {
    return Finished(ConvertEbk2Book(book.source.c_str(), ConvertTarget{}, options), settings.salvage,
                    BookStatus::Tested);
  }
  if (settings.standardOutput != nullptr) {
    ConvertTarget target;
    target.stream = settings.standardOutput;
    return Finished(ConvertEbk2Book(book.source.c_str(), target, options), settings.salvage, BookStatus::Converted);
  }
  // Comes before the special-file test, so skipExisting holds for those targets too.
  if (settings.skipExisting && PathExists(book.target)) return {BookStatus::Skipped, {}};

  if (IsSpecialFile(book.target)) {
    // A device or a FIFO named as the target (-o /dev/null) is written to as it is: renaming a
    // file over it would replace the device node itself.
    ConvertTarget target;
    target.path = book.target.c_str();
    return Finished(ConvertEbk2Book(book.source.c_str(), target, options), settings.salvage, BookStatus::Converted);
  }

  TemporaryTarget temporary(book.target);
  if (temporary.error() != 0) return TargetFailure({}, ConvertStep::CreateTarget, temporary.error());
  ConvertTarget target;
  target.stream = temporary.stream();
  target.finalPath = book.target.c_str();
  BookOutcome outcome = Finished(ConvertEbk2Book(book.source.c_str(), target, options), settings.salvage,
                                 BookStatus::Converted);
  // A failed book leaves here, so its partial text is never committed.
  if (outcome.status != BookStatus::Converted && outcome.status != BookStatus::Salvaged) return outcome;

  bool closeFailed = false;
  if (const int error = temporary.Commit(closeFailed); error != 0) {
    // closeFailed tells the failures of Commit apart: a failed close is reported as a write error,
    // any other as failing to create the target.
    return TargetFailure(std::move(outcome.details),
                         closeFailed ? ConvertStep::WriteTarget : ConvertStep::CreateTarget, error);
  }
  return outcome;
}
