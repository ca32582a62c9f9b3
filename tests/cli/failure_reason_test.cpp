// The words of each failure the engine can report; blocks counted from 1 everywhere.
#include "cli/failure_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "base/file_system.h"

namespace {

// Builds the details of one failure. The block index counts from 0, and the defaults of -1 and 0
// suit steps that concern no block. The result is the same data error for every case, even for
// system errors, so the differences in the expected words must come from the step, the fault and
// the other fields.
ConvertDetails Details(ConvertStep step, ConvertFault fault, int blockIndex = -1, int blockCount = 0,
                       int systemError = 0) {
  ConvertDetails details;
  details.result = CONVERT_ERR_DATA;
  details.step = step;
  details.fault = fault;
  details.blockIndex = blockIndex;
  details.blockCount = blockCount;
  details.systemError = systemError;
  return details;
}

// The same fault reads differently by step: NotZlib in a block means a damaged book, while in the
// index it means the file is not an EBK2 book at all.
TEST(FailureReason, EachStepAndFaultHasItsOwnWords) {
  using S = ConvertStep;
  using F = ConvertFault;
  struct Case {
    ConvertDetails details;
    std::string reason;
  };
  // Indexes from 0 become block numbers from 1: index 16 of 310 is reported as "block 17 of 310".
  // The system's own words are taken from SystemErrorText instead of being written out, because
  // they differ between platforms.
  const std::vector<Case> cases = {
      {Details(S::Block, F::TooLong, 16, 310), "block 17 of 310 inflates to more than 65536 bytes (the book is damaged)"},
      {Details(S::Block, F::FileEndsEarly, 2, 5), "the file ends before block 3 of 5 (the book is cut short)"},
      {Details(S::Block, F::ChecksumMismatch, 0, 1), "block 1 of 1 fails its checksum (the book is damaged)"},
      {Details(S::Block, F::StreamEndsEarly, 4, 9), "block 5 of 9 stops before its end (the book is damaged)"},
      {Details(S::Block, F::CorruptStream, 4, 9), "block 5 of 9 is not valid deflate data (the book is damaged)"},
      {Details(S::Block, F::NotZlib, 1, 2), "block 2 of 2 is not zlib data (the book is damaged)"},
      {Details(S::Index, F::NotZlib), "not an EBK2 book: the index is not zlib data"},
      {Details(S::Index, F::FileEndsEarly), "the file ends inside the index (the book is cut short)"},
      {Details(S::Index, F::TooLong), "the index inflates to more than its two tables (the book is damaged)"},
      {Details(S::Index, F::IndexTooShort), "the index is too short for its tables (the book is damaged)"},
      {Details(S::Header, F::FileEndsEarly), "not an EBK2 book: the file is shorter than the 104-byte header"},
      {Details(S::Header, F::NegativeCount),
       "not an EBK2 book: the header counts a negative number of chapters or blocks"},
      {Details(S::CreateTarget, F::SystemError, -1, 0, EACCES), "cannot create texts/a.txt: " + SystemErrorText(EACCES)},
      {Details(S::WriteTarget, F::SystemError, -1, 0, ENOSPC), "cannot write texts/a.txt: " + SystemErrorText(ENOSPC)},
      {Details(S::CreateTarget, F::SameFile), "texts/a.txt is the book itself"},
      {Details(S::OpenSource, F::NotRegularFile), "not a regular file"},
      // "out of memory" only when memory ran out, at whatever step.
      {Details(S::Block, F::OutOfMemory, 3, 4), "out of memory"},
      {Details(S::Index, F::OutOfMemory), "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The text's path is passed for every case, but only the reasons about the target mention it.
    EXPECT_EQ(FailureReason(c.details, "texts/a.txt"), c.reason);
  }
}

// The guess is added in brackets only to reasons that say "not an EBK2 book"; Unknown adds
// nothing, and an empty file gets its own words in place of the header's length.
TEST(FailureReason, AFileThatIsNoBookSaysWhatItLooksLikeAsAGuess) {
  using S = ConvertStep;
  using F = ConvertFault;
  using K = FileKind;
  struct Case {
    ConvertDetails details;
    FileKind looksLike;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {Details(S::Index, F::NotZlib), K::Jpeg,
       "not an EBK2 book: the index is not zlib data (it looks like a JPEG image)"},
      {Details(S::Index, F::NotZlib), K::Epub,
       "not an EBK2 book: the index is not zlib data (it looks like an EPUB book)"},
      {Details(S::Index, F::NotZlib), K::Utf16Text,
       "not an EBK2 book: the index is not zlib data (it looks like UTF-16 text)"},
      {Details(S::Header, F::FileEndsEarly), K::Text,
       "not an EBK2 book: the file is shorter than the 104-byte header (it looks like plain text)"},
      {Details(S::Header, F::FileEndsEarly), K::Empty, "not an EBK2 book: the file is empty"},
      {Details(S::Header, F::NegativeCount), K::Png,
       "not an EBK2 book: the header counts a negative number of chapters or blocks (it looks like a PNG image)"},
      // A book cut short stays one, whatever its first bytes look like.
      {Details(S::Index, F::FileEndsEarly), K::Jpeg, "the file ends inside the index (the book is cut short)"},
      {Details(S::Index, F::PresetDictionary), K::Unknown,
       "the index asks for a preset dictionary, which no EBK2 book has (the book is damaged)"},
      {Details(S::Block, F::PresetDictionary, 2, 7), K::Unknown,
       "block 3 of 7 asks for a preset dictionary, which no EBK2 book has (the book is damaged)"},
  };
  // Each case is copied, not referenced, because the table is const and the guessed kind is set on
  // the details here.
  for (Case c : cases) {
    SCOPED_TRACE(c.reason);
    c.details.looksLike = c.looksLike;
    EXPECT_EQ(FailureReason(c.details, "texts/a.txt"), c.reason);
  }
}

// The total comes from the block count and the rest from the list of damaged blocks: indexes 16,
// 17 and 202 are shown as 17, 18 and 203.
TEST(FailureReason, SalvageListsTheBlocksLeftOutFromOne) {
  ConvertDetails details = Details(ConvertStep::Block, ConvertFault::ChecksumMismatch, 16, 310);
  details.damagedBlocks = {16, 17, 202};
  EXPECT_EQ(SalvageReason(details), "3 of 310 blocks damaged and left out (17, 18, 203)");
}

// Checks both sides of the limit: ten blocks are all named, with no "and more", and the eleventh
// is only counted.
TEST(FailureReason, SalvageLineNamesTheFirstTenBlocksAndCountsTheRest) {
  ConvertDetails details = Details(ConvertStep::Block, ConvertFault::ChecksumMismatch, 0, 32767);
  // Gives the even indexes 0 to 18, which are shown as the odd numbers 1 to 19.
  for (int i = 0; i < 10; ++i) details.damagedBlocks.push_back(i * 2);
  EXPECT_EQ(SalvageReason(details), "10 of 32767 blocks damaged and left out (1, 3, 5, 7, 9, 11, 13, 15, 17, 19)");
  // Index 20 would be block 21, but ten are already named, so it appears only as "and 1 more".
  details.damagedBlocks.push_back(20);
  EXPECT_EQ(SalvageReason(details),
            "11 of 32767 blocks damaged and left out (1, 3, 5, 7, 9, 11, 13, 15, 17, 19 and 1 more)");
  // Without clearing, the eleven indexes above would stay in the list and be counted again. With
  // every block damaged, 32767 - 10 leaves 32757 more.
  details.damagedBlocks.clear();
  for (int i = 0; i < 32767; ++i) details.damagedBlocks.push_back(i);
  EXPECT_EQ(SalvageReason(details),
            "32767 of 32767 blocks damaged and left out (1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 32757 more)");
}

// The kinds no process test can make as any user (a block device), and the cleanup table, which -j
// never fills.
TEST(FailureReason, RefusedTextNamesWhatStandsAtItsNameOrTheFullCleanupTable) {
  struct Case {
    TargetRefusal refusal;
    PathEntry target;
    std::string reason;
  };
  // The flag beside the kind says whether the name is a link, which turns "a block device" into "a
  // link to a block device". A full cleanup table has nothing to do with what stands at the name,
  // so its target stays at the defaults.
  const std::vector<Case> cases = {
      {TargetRefusal::NotRegularFile, {PathKind::BlockDevice, false},
       "texts/a.txt is a block device, not a regular file; left as it is"},
      {TargetRefusal::NotRegularFile, {PathKind::BlockDevice, true},
       "texts/a.txt is a link to a block device, not a regular file; left as it is"},
      {TargetRefusal::NotRegularFile, {PathKind::Other, false},
       "texts/a.txt is a special file, not a regular file; left as it is"},
      {TargetRefusal::CleanupTableFull, {},
       "cannot create texts/a.txt: the run already has 64 temporary files in flight, as many as an interrupt can "
       "clean up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Only the refusal and the target are set; the conversion details keep their defaults, so the
    // reason has to come from these two and the path.
    BookOutcome outcome;
    outcome.refusal = c.refusal;
    outcome.target = c.target;
    EXPECT_EQ(RefusalReason(outcome, "texts/a.txt"), c.reason);
  }
}

}  // namespace
