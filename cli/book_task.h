// One book of a run: skipped, tested, or converted through a temporary file that is put in place
// only when the text is whole (or, with salvage, holds everything that could be recovered).
#ifndef PAGEWISP_CLI_BOOK_TASK_H
#define PAGEWISP_CLI_BOOK_TASK_H

#include <cstdio>
#include <string>

#include "cli/plan.h"
#include "engine/book_conversion.h"

struct BookTaskSettings {
  TextEncoding encoding = TextEncoding::Utf16Le;
  bool salvage = false;
  bool test = false;                        // read and inflate only
  std::FILE* standardOutput = nullptr;      // set: the text goes there, not to book.target
  bool skipExisting = false;
};

enum class BookStatus {
  Converted,  // the text is in place (or on standard output)
  Tested,     // read and inflated whole
  Skipped,    // its text file existed
  Salvaged,   // damaged blocks left out; the text holds the rest (a failure all the same)
  Failed,     // nothing written; an older text file is untouched
};

struct BookOutcome {
  BookStatus status = BookStatus::Failed;
  ConvertDetails details;
};

BookOutcome RunBookTask(const PlannedBook& book, const BookTaskSettings& settings);

#endif
