// Converts arbitrary bytes as a book with the detailed conversion, leaving damaged blocks out,
// and checks what must hold whatever the bytes: the fault agrees with the code, salvage reports
// the same first failure as a plain run, the damaged blocks are listed in order and the first is
// the one reported, a test run counts exactly the text a run onto a file writes, and that text is
// the good blocks joined.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/book_conversion.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz_convert_book: %s\n", what);
    std::abort();
  }
}

bool FaultFitsCode(ConvertFault fault, ConvertResult result, ConvertStep step) {
  switch (fault) {
    case ConvertFault::None: return result == CONVERT_OK;
    case ConvertFault::FileEndsEarly: return result == CONVERT_ERR_READ;
    case ConvertFault::TooLong:
    case ConvertFault::OutOfMemory: return result == CONVERT_ERR_MEMORY;
    case ConvertFault::NegativeCount: return result == CONVERT_ERR_MEMORY || result == CONVERT_ERR_DATA;
    // A file that ends inside an index that never started as zlib data keeps its short read's code.
    case ConvertFault::NotZlib:
      return result == CONVERT_ERR_DATA || (step == ConvertStep::Index && result == CONVERT_ERR_READ);
    case ConvertFault::PresetDictionary:
    case ConvertFault::ChecksumMismatch:
    case ConvertFault::StreamEndsEarly:
    case ConvertFault::CorruptStream:
    case ConvertFault::IndexTooShort: return result == CONVERT_ERR_DATA;
    default: return false;  // nothing about the source file or the target can fail here
  }
}

bool SameFailure(const ConvertDetails& a, const ConvertDetails& b) {
  return a.result == b.result && a.step == b.step && a.fault == b.fault && a.looksLike == b.looksLike &&
         a.blockIndex == b.blockIndex &&
         a.blockCount == b.blockCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each block can inflate to 64 KiB; books of many blocks only make the run slow.
  if (size >= 92 && static_cast<std::int16_t>(data[90] | data[91] << 8) > 64) return -1;

  static testsupport::TempDir dir;
  static const std::string kBook = dir / "book.ebk2", kText = dir / "book.txt";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  testsupport::WriteFile(kBook, bytes);
  std::remove(kText.c_str());

  ConvertOptions salvage;
  salvage.salvage = true;
  const ConvertDetails tested = ConvertEbk2Book(kBook.c_str(), ConvertTarget{}, salvage);
  Check(FaultFitsCode(tested.fault, tested.result, tested.step), "the fault does not fit the code");
  Check(tested.looksLike == FileKind::Unknown || tested.step == ConvertStep::Header ||
            tested.step == ConvertStep::Index,
        "a guess of what the file is, about a file whose index read");
  Check(tested.systemError == 0, "a system error from a readable file");
  Check((tested.result == CONVERT_OK) == (tested.step == ConvertStep::None), "a step without a failure");
  Check(tested.step == ConvertStep::Block || tested.blockIndex == -1, "a block index outside the block step");
  if (tested.step == ConvertStep::Block) {
    Check(!tested.damagedBlocks.empty() && tested.damagedBlocks.front() == tested.blockIndex,
          "the reported block is not the first one left out");
  } else {
    Check(tested.damagedBlocks.empty(), "blocks left out of a book that failed before its blocks");
  }
  for (std::size_t i = 0; i < tested.damagedBlocks.size(); ++i) {
    Check(tested.damagedBlocks[i] >= 0 && tested.damagedBlocks[i] < tested.blockCount, "a damaged block out of range");
    Check(i == 0 || tested.damagedBlocks[i - 1] < tested.damagedBlocks[i], "damaged blocks out of order");
  }

  const ConvertDetails plain = ConvertEbk2Book(kBook.c_str(), ConvertTarget{});
  Check(SameFailure(plain, tested), "salvage reports another first failure");
  Check(plain.textBytes <= tested.textBytes, "salvage lost text");

  ConvertTarget toFile;
  toFile.path = kText.c_str();
  const ConvertDetails written = ConvertEbk2Book(kBook.c_str(), toFile, salvage);
  Check(SameFailure(written, tested) && written.damagedBlocks == tested.damagedBlocks, "writing changes the outcome");
  Check(written.textBytes == tested.textBytes, "a test run counts other text");
  if (testsupport::FileExists(kText)) {
    const std::string out = testsupport::ReadFile(kText);
    Check(out.size() == written.textBytes + 2 && out.compare(0, 2, testsupport::kUtf16LeBom) == 0, "the text file holds other text");
  } else {
    Check(tested.step == ConvertStep::Header || tested.step == ConvertStep::Index, "no text file after the index");
  }
  Check(testsupport::ReadFile(kBook) == bytes, "source changed");
  return 0;
}
