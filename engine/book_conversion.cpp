#include "engine/book_conversion.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "engine/block_sink.h"
#include "engine/book_file.h"
#include "engine/byte_buffer.h"
#include "engine/ebk2_format.h"
#include "engine/ebk2_read_scratch.h"
#include "engine/file_kind.h"
#include "engine/file_platform.h"
#include "engine/inflate_fault.h"
#include "engine/parallel_blocks.h"
#include "engine/text_output.h"

namespace {

using engine_detail::TextTarget;
using engine_detail::TextWriter;

void Fail(ConvertDetails& details, ConvertResult result, ConvertStep step, ConvertFault fault, int systemError = 0) {
  engine_detail::SetFailure(details, result, step, fault, systemError);
}

void Fail(ConvertDetails& details, ConvertResult result, ConvertStep step, const Ebk2ReadFailure& failure) {
  Fail(details, result, step, failure.fault, failure.systemError);
}

void FailWriting(ConvertDetails& details, const TextTarget& target) {
  engine_detail::SetWriteFailure(details, target);
}

// Twice the longest index there can be (80 × 32767 bytes, stored as it is): a size field beyond
// it, in a file that looks like something else, is no book's.
constexpr std::uint64_t kImplausiblePackedIndex = 2 * 80 * 32767;

// A header or an index that fails may mean the file is no book at all: its first bytes are read
// again for a guess of what it is instead. A file that ends inside its index is a book cut short
// only while it plausibly is a book: a zlib stream starts at 104, or too little is there to tell
// and nothing else is recognised.
void LookAtFileStart(BookFile& source, const Ebk2Header& header, ConvertDetails& details) {
  using enum ConvertFault;
  if (details.fault != FileEndsEarly && details.fault != NotZlib && details.fault != NegativeCount) return;
  const engine_detail::FileStart start = engine_detail::ReadFileStart(source);
  if (!start.readable) return;
  details.looksLike = engine_detail::GuessFileKind({start.bytes, start.length});
  if (details.step != ConvertStep::Index || details.fault != FileEndsEarly) return;

  const bool recognised = details.looksLike != FileKind::Unknown;
  bool noIndex = recognised && header.indexPackedSize > kImplausiblePackedIndex;
  if (start.length >= EBK2_HEADER_SIZE + 2) {
    const unsigned char* index = start.bytes + EBK2_HEADER_SIZE;
    noIndex = noIndex || !engine_detail::StartsZlibStream(index[0], index[1]);
  } else {
    noIndex = noIndex || recognised;
  }
  // The code stays what the short read gave: only the words change.
  if (noIndex) details.fault = NotZlib;
}

bool IsTheBook(const BookFile& source, const ConvertTarget& target) {
  using engine_detail::IsSameFile;
  if (target.path && IsSameFile(source, target.path)) return true;
  if (!target.path && target.stream && !target.streamIsNew && engine_detail::IsSameOpenFile(source, target.stream))
    return true;
  return target.finalPath && IsSameFile(source, target.finalPath);
}

// Reads the blocks and hands their text to the writer; the target exists from here on.
void WriteBlocks(BookFile& source, const Ebk2Header& header, const Ebk2BlockEntry* blocks, Ebk2ReadScratch& scratch,
                 TextTarget& target, TextWriter& writer, const ConvertOptions& options, ConvertDetails& details) {
  engine_detail::ByteBuffer text;
  if (!text.Reserve(BLOCK_BUFFER_SIZE) || !writer.AllocateBuffers()) {
    Fail(details, CONVERT_ERR_MEMORY, ConvertStep::WriteTarget, ConvertFault::OutOfMemory);
    return;
  }
  if (!writer.WriteByteOrderMark()) {
    FailWriting(details, target);
    return;
  }
  engine_detail::BlockSink sink(target, writer, options, details);
  // One block has nothing to overlap with; without helpers the blocks go through on this thread.
  if (options.blockWorkers > 1 && header.blockCount > 1 &&
      engine_detail::InflateBlocksInParallel(source, header, blocks, options.blockWorkers, sink))
    return;
  Ebk2ReadFailure failure;
  for (int i = 0; i < header.blockCount; ++i) {
    std::size_t textLength = BLOCK_BUFFER_SIZE;
    ConvertResult rc = ReadEbk2Block(source, header, blocks[i], text.data(), &textLength, &scratch, &failure);
    if (!sink.Take(i, rc, failure, text.data(), textLength)) return;
  }
  sink.Finish();
}

void WriteText(BookFile& source, const Ebk2Header& header, const Ebk2BlockEntry* blocks, Ebk2ReadScratch& scratch,
               TextTarget& target, bool hasTarget, const ConvertOptions& options, ConvertDetails& details) {
  TextWriter writer(target, options.encoding, hasTarget);
  WriteBlocks(source, header, blocks, scratch, target, writer, options, details);
  details.unpairedSurrogates = writer.Transcoder().UnpairedSurrogates();
  details.oddBytes = writer.Transcoder().OddBytes();
}

void ConvertOpened(BookFile& source, const ConvertTarget& target, const ConvertOptions& options,
                   ConvertDetails& details) {
  Ebk2Header header;
  Ebk2ReadFailure failure;
  if (ConvertResult rc = ReadEbk2Header(source, &header, &failure); rc != CONVERT_OK) {
    Fail(details, rc, ConvertStep::Header, failure);
    return LookAtFileStart(source, header, details);
  }
  // A negative table size is never granted.
  if (header.blockCount < 0) {
    Fail(details, CONVERT_ERR_MEMORY, ConvertStep::Header, ConvertFault::NegativeCount);
    return LookAtFileStart(source, header, details);
  }
  details.blockCount = header.blockCount;

  const auto blockCount = static_cast<std::size_t>(header.blockCount);
  std::unique_ptr<Ebk2BlockEntry[]> blocks(new (std::nothrow) Ebk2BlockEntry[blockCount]);
  if (!blocks) return Fail(details, CONVERT_ERR_MEMORY, ConvertStep::Index, ConvertFault::OutOfMemory);
  if (options.salvage) {
    // Taken before any block, so that listing a damaged one never needs memory.
    try {
      details.damagedBlocks.reserve(blockCount);
    } catch (...) {
      return Fail(details, CONVERT_ERR_MEMORY, ConvertStep::Index, ConvertFault::OutOfMemory);
    }
  }
  if (ConvertResult rc = ReadEbk2Index(source, header, nullptr, blocks.get(), &failure);
      rc != CONVERT_OK) {
    // Counts the header gives are the header's fault, wherever they come to light.
    Fail(details, rc, failure.fault == ConvertFault::NegativeCount ? ConvertStep::Header : ConvertStep::Index,
         failure);
    return LookAtFileStart(source, header, details);
  }

  // Creating the target would empty the book that is still being read.
  if (IsTheBook(source, target))
    return Fail(details, CONVERT_ERR_OPEN_TARGET, ConvertStep::CreateTarget, ConvertFault::SameFile);
  std::FILE* created = nullptr;
  if (target.path) {
    engine_detail::ClearSystemError();
    created = engine_detail::CreateForWriting(target.path);
    if (!created)
      return Fail(details, CONVERT_ERR_OPEN_TARGET, ConvertStep::CreateTarget, ConvertFault::SystemError,
                  engine_detail::LastSystemError());
    // Blocks are written whole, straight from their buffers.
    std::setvbuf(created, nullptr, _IONBF, 0);
  }
  const bool hasTarget = created || target.stream;
  TextTarget out = created         ? TextTarget::Owning(created)
                   : target.stream ? TextTarget::Borrowing(target.stream)
                                   : TextTarget();

  Ebk2ReadScratch scratch;
  WriteText(source, header, blocks.get(), scratch, out, hasTarget, options, details);
  // Closing is part of writing: it counts when the text went through, blocks left out or not.
  const bool wentThrough =
      details.result == CONVERT_OK || (options.salvage && details.step == ConvertStep::Block);
  if (!out.Finish() && wentThrough) FailWriting(details, out);
}

// A book written to while it was read may give a text that mixes its two versions, or a damage that
// is no damage of either: the change is then the reason. A text that could not be written fails for
// that all the same (a full disk must still stop the run).
void Recheck(const BookFile& source, const engine_detail::FileStamp& before, ConvertDetails& details) {
  const bool reading = details.step == ConvertStep::None || details.step == ConvertStep::Header ||
                       details.step == ConvertStep::Index || details.step == ConvertStep::Block;
  if (!reading || details.fault == ConvertFault::OutOfMemory) return;
  engine_detail::FileStamp after;
  if (source.Stamp(&after) && after == before) return;
  Fail(details, CONVERT_ERR_READ, ConvertStep::Recheck, ConvertFault::ChangedWhileRead);
  details.looksLike = FileKind::Unknown;
}

void ConvertCheckingForChange(const char* sourcePath, const ConvertTarget& target, const ConvertOptions& options,
                             ConvertDetails& details) {
  engine_detail::SourceOpenFailure opening;
  // Taken before the first read, from what opening asked anyway, and compared after the last.
  std::optional<engine_detail::FileStamp> before;
  BookFile source = BookFile::Open(sourcePath, &opening, &before);
  if (!source.IsOpen()) {
    Fail(details, CONVERT_ERR_OPEN_SOURCE, ConvertStep::OpenSource,
         opening.notRegularFile ? ConvertFault::NotRegularFile : ConvertFault::SystemError, opening.systemError);
    return;
  }
  ConvertOpened(source, target, options, details);
  if (before) Recheck(source, *before, details);
}

}  // namespace

ConvertDetails ConvertEbk2Book(const char* sourcePath, const ConvertTarget& target, const ConvertOptions& options) {
  ConvertDetails details;
  ConvertCheckingForChange(sourcePath, target, options, details);
  return details;
}
