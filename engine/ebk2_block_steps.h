// ReadEbk2Block in its two halves, for a converter that reads blocks on one thread and inflates
// them on others: reading needs the open book, inflating only the packed bytes.
#ifndef PAGEWISP_ENGINE_EBK2_BLOCK_STEPS_H
#define PAGEWISP_ENGINE_EBK2_BLOCK_STEPS_H

#include <cstddef>

#include "engine/byte_buffer.h"
#include "engine/ebk2_format.h"
#include "engine/inflate.h"

namespace engine_detail {

// Reads the block's packed bytes into packed (grown as needed). The failures are ReadEbk2Block's
// before it inflates: FileEndsEarly, OutOfMemory, SystemError.
ConvertResult ReadPackedBlock(BookFile& source, const Ebk2Header& header, const Ebk2BlockEntry& entry,
                              ByteBuffer& packed, Ebk2ReadFailure* failure);

// Inflates packed bytes as ReadEbk2Block does; textLength is in and out as there. packed may be
// null when packedSize is 0.
ConvertResult InflatePackedBlock(Inflater& inflater, const unsigned char* packed, std::size_t packedSize,
                                 unsigned char* text, std::size_t* textLength, Ebk2ReadFailure* failure);

}  // namespace engine_detail

#endif
