// A book's blocks inflated on several threads: the converting thread reads the packed blocks in
// table order (one read pass over the book), helper threads, each with its own Inflater, inflate
// the blocks read ahead, and a writer thread hands each block's outcome to the sink in table order.
#ifndef PAGEWISP_ENGINE_PARALLEL_BLOCKS_H
#define PAGEWISP_ENGINE_PARALLEL_BLOCKS_H

#include <cstdio>

#include "engine/block_sink.h"
#include "engine/ebk2_format.h"

namespace engine_detail {

// Blocks read but not yet written, at most, per helper: enough that no helper waits for the
// reader or the writer while the others finish.
inline constexpr unsigned kBlocksInFlightPerHelper = 4;
// Whatever the number of helpers: the window's text buffers stay within 4 MiB.
inline constexpr unsigned kMaxBlocksInFlight = 64;
inline constexpr unsigned kMaxBlockHelpers = 64;
// Packed bytes read ahead and not yet written, at most (a block alone may be larger: it is read
// once nothing else is in flight).
inline constexpr std::size_t kPackedBytesInFlight = 8u << 20;

// Hands every block of the table to the sink, as the one-thread loop would, with up to helpers
// threads inflating (and calls sink.Finish() when every block went through). The sink is called on
// the writer thread alone, and every call has returned when this does. False when no helper or no
// writer could be started or the window's buffers could not be had: then nothing was read or handed
// to the sink, and the caller converts on its own thread.
bool InflateBlocksInParallel(BookFile& source, const Ebk2Header& header, const Ebk2BlockEntry* blocks,
                             unsigned helpers, BlockSink& sink) noexcept;

}  // namespace engine_detail

#endif
