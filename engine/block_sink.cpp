#include "engine/block_sink.h"

namespace engine_detail {

void SetFailure(ConvertDetails& details, ConvertResult result, ConvertStep step, ConvertFault fault,
                int systemError) noexcept {
  details.result = result;
  details.step = step;
  details.fault = fault;
  details.systemError = systemError;
  details.blockIndex = -1;
}

// A text with blocks left out is still worth having, one cut off by the disk is not.
void SetWriteFailure(ConvertDetails& details, const TextTarget& target) noexcept {
  SetFailure(details, CONVERT_ERR_WRITE, ConvertStep::WriteTarget, ConvertFault::SystemError, target.systemError());
}

bool BlockSink::Take(int index, ConvertResult rc, const Ebk2ReadFailure& failure, const unsigned char* text,
                     std::size_t length) noexcept {
  if (rc != CONVERT_OK) {
    if (details_.result == CONVERT_OK) {
      SetFailure(details_, rc, ConvertStep::Block, failure.fault, failure.systemError);
      details_.blockIndex = index;
    }
    // The text written so far ends as it would if the book ended there.
    const bool ended = writer_.Finish();
    if (!options_.salvage) return false;
    details_.damagedBlocks.push_back(index);  // room was reserved
    if (!ended) {
      SetWriteFailure(details_, target_);
      return false;
    }
    return true;
  }
  if (!writer_.WriteBlock(text, length)) {
    SetWriteFailure(details_, target_);
    return false;
  }
  details_.textBytes += length;
  return true;
}

void BlockSink::Finish() noexcept {
  if (!writer_.Finish()) SetWriteFailure(details_, target_);
}

}  // namespace engine_detail
