#include "cli/failure_reason.h"

#include "base/file_system.h"

namespace {

std::string WithSystemError(std::string text, int systemError) {
  if (systemError != 0) text += ": " + SystemErrorText(systemError);
  return text;
}

// What is wrong with a packed stream, after its name ("the index", "block 3 of 5").
std::string StreamFault(const std::string& stream, const ConvertDetails& details) {
  switch (details.fault) {
    case ConvertFault::FileEndsEarly:
      return (details.step == ConvertStep::Block ? "the file ends before " : "the file ends inside ") + stream +
             " (the book is cut short)";
    case ConvertFault::NotZlib:
      if (details.step == ConvertStep::Index) return "not an EBK2 book: the index is not zlib data";
      return stream + " is not zlib data (the book is damaged)";
    case ConvertFault::ChecksumMismatch: return stream + " fails its checksum (the book is damaged)";
    case ConvertFault::StreamEndsEarly: return stream + " stops before its end (the book is damaged)";
    case ConvertFault::CorruptStream: return stream + " is not valid deflate data (the book is damaged)";
    case ConvertFault::TooLong:
      if (details.step == ConvertStep::Block) return stream + " inflates to more than 65536 bytes (the book is damaged)";
      return stream + " inflates to more than its two tables (the book is damaged)";
    case ConvertFault::IndexTooShort: return "the index is too short for its tables (the book is damaged)";
    case ConvertFault::SystemError: return WithSystemError("cannot read " + stream, details.systemError);
    default: return stream + " cannot be read (the book is damaged)";
  }
}

std::string BlockName(int index, int count) {
  return "block " + std::to_string(index + 1) + " of " + std::to_string(count);
}

}  // namespace

std::string FailureReason(const ConvertDetails& details, const std::string& targetShown) {
  // Whatever step ran out of memory, there is nothing more precise to say.
  if (details.fault == ConvertFault::OutOfMemory) return "out of memory";
  if (details.fault == ConvertFault::NotRegularFile) return "not a regular file";
  if (details.fault == ConvertFault::SameFile) return targetShown + " is the book itself";
  switch (details.step) {
    case ConvertStep::OpenSource: return WithSystemError("cannot open the book", details.systemError);
    case ConvertStep::Header:
      if (details.fault == ConvertFault::FileEndsEarly) {
        return "not an EBK2 book: the file is shorter than the 104-byte header";
      }
      if (details.fault == ConvertFault::NegativeCount) {
        return "not an EBK2 book: the header counts a negative number of chapters or blocks";
      }
      return WithSystemError("cannot read the header", details.systemError);
    case ConvertStep::Index: return StreamFault("the index", details);
    case ConvertStep::Block: return StreamFault(BlockName(details.blockIndex, details.blockCount), details);
    case ConvertStep::CreateTarget: return WithSystemError("cannot create " + targetShown, details.systemError);
    case ConvertStep::WriteTarget: return WithSystemError("cannot write " + targetShown, details.systemError);
    case ConvertStep::None: break;
  }
  return "the conversion failed";
}

std::string SalvageReason(const ConvertDetails& details) {
  std::string text = std::to_string(details.damagedBlocks.size()) + " of " + std::to_string(details.blockCount) +
                     " blocks damaged and left out (";
  for (std::size_t i = 0; i < details.damagedBlocks.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(details.damagedBlocks[i] + 1);
  }
  return text + ")";
}
