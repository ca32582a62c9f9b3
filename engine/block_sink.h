// What becomes of each block's outcome, in table order, whoever read and inflated it: its text is
// written, or the conversion fails there (or, with salvage, leaves it out and goes on). Both block
// loops, on one thread and on several, hand their blocks to one sink, so they cannot differ in
// what a book gives.
#ifndef PAGEWISP_ENGINE_BLOCK_SINK_H
#define PAGEWISP_ENGINE_BLOCK_SINK_H

#include <cstddef>

#include "engine/book_conversion.h"
#include "engine/ebk2_format.h"
#include "engine/text_output.h"

namespace engine_detail {

void SetFailure(ConvertDetails& details, ConvertResult result, ConvertStep step, ConvertFault fault,
                int systemError = 0) noexcept;
// A failing target ends the conversion whatever came before.
void SetWriteFailure(ConvertDetails& details, const TextTarget& target) noexcept;

class BlockSink {
public:
  BlockSink(TextTarget& target, TextWriter& writer, const ConvertOptions& options, ConvertDetails& details) noexcept
      : target_(target), writer_(writer), options_(options), details_(details) {}

  // Block index came out as rc (with failure) or, on CONVERT_OK, as length bytes of text. Blocks
  // come in table order. False: the conversion ends here, and no later block is wanted.
  // alone, when given, is the block's text as it was transcoded on its own (TextWriter::TranscodeAlone).
  bool Take(int index, ConvertResult rc, const Ebk2ReadFailure& failure, const unsigned char* text,
            std::size_t length, const TranscodedAlone* alone = nullptr) noexcept;
  bool Salvages() const noexcept { return options_.salvage; }
  // For TranscodedRoom and TranscodeAlone, which any thread may call.
  const TextWriter& Writer() const noexcept { return writer_; }
  // After the last block.
  void Finish() noexcept;

private:
  // The target failed: the text written ends there, and a block whose end was still waiting when
  // it failed is not counted as written.
  void WriteFailed() noexcept;

  TextTarget& target_;
  TextWriter& writer_;
  const ConvertOptions& options_;
  ConvertDetails& details_;
  std::size_t waitingBlockLength_ = 0;  // the text of the last block written, while its end may wait
};

}  // namespace engine_detail

#endif
