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

void BlockSink::WriteFailed() noexcept {
  if (target_.CutEarlierPiece()) details_.textBytes -= waitingBlockLength_;
  waitingBlockLength_ = 0;
  SetWriteFailure(details_, target_);
}

bool BlockSink::Take(int index, ConvertResult rc, const Ebk2ReadFailure& failure, const unsigned char* text,
                     std::size_t length, const TranscodedAlone* alone) noexcept {
  if (rc != CONVERT_OK) {
    // The text before the damage goes out whole first: a target that fails there fails as the
    // block before did, before this block is looked at.
    if (!target_.Flush()) {
      WriteFailed();
      return false;
    }
    waitingBlockLength_ = 0;
    if (details_.result == CONVERT_OK) {
      SetFailure(details_, rc, ConvertStep::Block, failure.fault, failure.systemError);
      details_.blockIndex = index;
    }
    // The text written so far ends as it would if the book ended there.
    const bool ended = writer_.Finish() && target_.Flush();
    if (!options_.salvage) return false;
    details_.damagedBlocks.push_back(index);  // room was reserved
    if (!ended) {
      SetWriteFailure(details_, target_);
      return false;
    }
    return true;
  }
  if (!(alone ? writer_.WriteBlock(text, length, *alone) : writer_.WriteBlock(text, length))) {
    WriteFailed();
    return false;
  }
  details_.textBytes += length;
  waitingBlockLength_ = length;
  return true;
}

void BlockSink::Finish() noexcept {
  const std::uint64_t taken = target_.Taken();
  if (!writer_.Finish()) return WriteFailed();
  // What the text's end wrote is a piece of its own, and the last block's end went out before it.
  if (target_.Taken() != taken) waitingBlockLength_ = 0;
  if (!target_.Flush()) WriteFailed();
}

}  // namespace engine_detail
