// The words a message uses for a failed conversion, from what the engine says about it.
#ifndef PAGEWISP_CLI_FAILURE_REASON_H
#define PAGEWISP_CLI_FAILURE_REASON_H

#include <cstddef>
#include <string>

#include "engine/book_conversion.h"
#include "jobs/book_task.h"

// Why the book failed, e.g. "block 17 of 310 inflates to more than 65536 bytes (the book is damaged)".
// targetShown is the text file as the user knows it (escaped), named when the text file is at fault.
// Blocks are counted from 1.
std::string FailureReason(const ConvertDetails& details, const std::string& targetShown);

// Why the text was not put at its name, for an outcome with a refusal (BookOutcome::refusal), e.g.
// "a.txt is a FIFO, not a regular file; left as it is".
std::string RefusalReason(const BookOutcome& outcome, const std::string& targetShown);

// The damaged blocks a salvage line names; a book with thousands of them still gets a short line.
inline constexpr std::size_t kSalvageBlocksNamed = 10;

// With salvage: "3 of 310 blocks damaged and left out (17, 18, 203)", blocks counted from 1; past
// kSalvageBlocksNamed blocks, the first ones and "and N more".
std::string SalvageReason(const ConvertDetails& details);

#endif
