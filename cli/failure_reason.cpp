/*
 * Puts the result of a conversion into the words that follow a path in an error line.
 * FailureReason looks at the fault first and then at the step, leaving the index and the blocks to
 * StreamFault, which passes on to NotABook what seems to be another kind of file. RefusalReason
 * and SalvageReason cover targets that were not written to and books with blocks left out. The
 * functions share no state, and they insert the target's name as given, so the caller has to
 * escape it.
 */
#include "cli/failure_reason.h"

#include <algorithm>

#include "base/file_system.h"
#include "jobs/interrupt_cleanup.h"

namespace {

// An error of 0 means the system gave no cause; the text then stays without a colon and a tail.
std::string WithSystemError(std::string text, int systemError) {
  if (systemError != 0) text += ": " + SystemErrorText(systemError);
  return text;
}

// The guess the engine made of a file that is no book, as words that follow "it looks like".
const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Jpeg: return "a JPEG image";
    case FileKind::Png: return "a PNG image";
    case FileKind::Gif: return "a GIF image";
    case FileKind::WebP: return "a WebP image";
    case FileKind::Pdf: return "a PDF document";
    case FileKind::Epub: return "an EPUB book";
    case FileKind::Zip: return "a ZIP archive";
    case FileKind::Rar: return "a RAR archive";
    case FileKind::SevenZip: return "a 7z archive";
    case FileKind::Gzip: return "a gzip file";
    case FileKind::Mobi: return "a MOBI e-book";
    case FileKind::Utf16Text: return "UTF-16 text";
    case FileKind::Text: return "plain text";
    // Both give nullptr, so no guess is added. NotABook deals with Empty before it asks for a
    // name.
    case FileKind::Empty:
    case FileKind::Unknown: break;
  }
  return nullptr;
}

// "not an EBK2 book: FACT", with what the file looks like instead when the engine could tell.
std::string NotABook(const std::string& fact, const ConvertDetails& details) {
  // For an empty file this replaces the fact, since emptiness explains whatever check failed.
  if (details.looksLike == FileKind::Empty) return "not an EBK2 book: the file is empty";
  std::string text = "not an EBK2 book: " + fact;
  // A ZIP file whose index check failed reads "not an EBK2 book: the index is not zlib data (it
  // looks like a ZIP archive)".
  if (const char* kind = KindName(details.looksLike)) {
    text += " (it looks like ";
    text += kind;
    text += ")";
  }
  return text;
}

// What is wrong with a packed stream, after its name ("the index", "block 3 of 5").
std::string StreamFault(const std::string& stream, const ConvertDetails& details) {
  switch (details.fault) {
    case ConvertFault::FileEndsEarly:
      return (details.step == ConvertStep::Block ? "the file ends before " : "the file ends inside ") + stream +
             " (the book is cut short)";
    case ConvertFault::NotZlib:
      // At the index this is taken as a sign of another kind of file, so the guess is added; at a
      // block the book itself is called damaged.
      if (details.step == ConvertStep::Index) return NotABook("the index is not zlib data", details);
      return stream + " is not zlib data (the book is damaged)";
    case ConvertFault::PresetDictionary:
      return stream + " asks for a preset dictionary, which no EBK2 book has (the book is damaged)";
    case ConvertFault::ChecksumMismatch: return stream + " fails its checksum (the book is damaged)";
    case ConvertFault::StreamEndsEarly: return stream + " stops before its end (the book is damaged)";
    case ConvertFault::CorruptStream: return stream + " is not valid deflate data (the book is damaged)";
    case ConvertFault::TooLong:
      if (details.step == ConvertStep::Block) return stream + " inflates to more than 65536 bytes (the book is damaged)";
      return stream + " inflates to more than its two tables (the book is damaged)";
    case ConvertFault::IndexTooShort: return "the index is too short for its tables (the book is damaged)";
    case ConvertFault::SystemError: return WithSystemError("cannot read " + stream, details.systemError);
    // Takes the faults that do not describe a packed stream, such as NegativeCount, so that every
    // value gives a sentence.
    default: return stream + " cannot be read (the book is damaged)";
  }
}

std::string BlockName(int index, int count) {
  // The index counts from 0: index 2 with count 5 gives "block 3 of 5".
  return "block " + std::to_string(index + 1) + " of " + std::to_string(count);
}

}  // namespace

std::string FailureReason(const ConvertDetails& details, const std::string& targetShown) {
  // Whatever step ran out of memory, there is nothing more precise to say.
  if (details.fault == ConvertFault::OutOfMemory) return "out of memory";
  // This fault and the next are answered before the step is looked at, so they read the same
  // wherever they arose.
  if (details.fault == ConvertFault::NotRegularFile) return "not a regular file";
  if (details.fault == ConvertFault::SameFile) return targetShown + " is the book itself";
  switch (details.step) {
    case ConvertStep::OpenSource: return WithSystemError("cannot open the book", details.systemError);
    case ConvertStep::Header:
      if (details.fault == ConvertFault::FileEndsEarly) {
        return NotABook("the file is shorter than the 104-byte header", details);
      }
      if (details.fault == ConvertFault::NegativeCount) {
        return NotABook("the header counts a negative number of chapters or blocks", details);
      }
      // Any other fault at the header counts as a failed read, with the system's error if there is
      // one.
      return WithSystemError("cannot read the header", details.systemError);
    case ConvertStep::Index: return StreamFault("the index", details);
    case ConvertStep::Block: return StreamFault(BlockName(details.blockIndex, details.blockCount), details);
    case ConvertStep::CreateTarget: return WithSystemError("cannot create " + targetShown, details.systemError);
    case ConvertStep::WriteTarget: return WithSystemError("cannot write " + targetShown, details.systemError);
    case ConvertStep::None: break;
  }
  return "the conversion failed";
}

std::string RefusalReason(const BookOutcome& outcome, const std::string& targetShown) {
  // Call this only for a real refusal: every value other than CleanupTableFull is worded as a
  // target that is a special file.
  if (outcome.refusal == TargetRefusal::CleanupTableFull) {
    return "cannot create " + targetShown + ": the run already has " + std::to_string(kTemporarySlots) +
           " temporary files in flight, as many as an interrupt can clean up";
  }
  const char* kind = "a special file";
  switch (outcome.target.kind) {
    case PathKind::Fifo: kind = "a FIFO"; break;
    case PathKind::Socket: kind = "a socket"; break;
    case PathKind::CharacterDevice: kind = "a character device"; break;
    case PathKind::BlockDevice: kind = "a block device"; break;
    default: break;
  }
  // A link to a FIFO reads "NAME is a link to a FIFO, not a regular file; left as it is".
  return targetShown + " is " + (outcome.target.link ? "a link to " : "") + kind +
         ", not a regular file; left as it is";
}

std::string SalvageReason(const ConvertDetails& details) {
  const std::size_t damaged = details.damagedBlocks.size();
  std::string text =
      std::to_string(damaged) + " of " + std::to_string(details.blockCount) + " blocks damaged and left out (";
  // std::min needs both arguments of one type, so kSalvageBlocksNamed has to stay a std::size_t.
  // Blocks beyond that limit are only counted, as "and N more".
  const std::size_t shown = std::min(damaged, kSalvageBlocksNamed);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += ", ";
    // Shown counting from 1: stored blocks 0 and 4 appear as "1, 5".
    text += std::to_string(details.damagedBlocks[i] + 1);
  }
  if (shown < damaged) text += " and " + std::to_string(damaged - shown) + " more";
  return text + ")";
}
