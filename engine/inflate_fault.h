// Tells why zlib refused a stream, in the terms a user is told.
#ifndef PAGEWISP_ENGINE_INFLATE_FAULT_H
#define PAGEWISP_ENGINE_INFLATE_FAULT_H

#include <cstddef>

#include "engine/convert_result.h"

namespace engine_detail {

// zlibResult is what inflating the whole stream into its room gave (anything but Z_OK). Z_BUF_ERROR
// there means the room filled up (TooLong) and Z_MEM_ERROR that zlib got no memory; any other
// refusal is looked into by inflating the stream again, which costs a failure only:
// NotZlib, PresetDictionary, ChecksumMismatch, StreamEndsEarly or, for anything else, CorruptStream.
ConvertFault ClassifyInflateFailure(int zlibResult, const unsigned char* source, std::size_t sourceLength) noexcept;

// Whether two bytes pass the checks zlib makes of its header: deflate, a window it knows and a
// check value that fits. A header that asks for a preset dictionary passes: it still starts a
// zlib stream, one no book can inflate.
bool StartsZlibStream(unsigned char cmf, unsigned char flg) noexcept;

}  // namespace engine_detail

#endif
