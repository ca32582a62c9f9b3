// Inflating a zlib stream held whole in memory into a run of output destinations, so that output
// nobody keeps never needs a buffer of its full size.
#ifndef PAGEWISP_ENGINE_INDEX_INFLATER_H
#define PAGEWISP_ENGINE_INDEX_INFLATER_H

#include <cstddef>
#include <span>

namespace engine_detail {

// length bytes of output go to data, which holds room of them: when room < length the bytes
// are dropped, data being overwritten from its start each time it fills. room is at least 1
// unless length is 0.
struct OutputRun {
  unsigned char* data = nullptr;
  std::size_t room = 0;
  std::size_t length = 0;
};

// Inflates source into the runs one after the other, as zlib's uncompress would into one buffer
// of the runs' total length: the same zlib result code (Z_OK, Z_DATA_ERROR, Z_BUF_ERROR,
// Z_MEM_ERROR, ...) and, in *produced, the bytes written, whatever the result.
// source may be null only when sourceLength is 0. The runs hold at least 1 byte in all: a caller
// that must tell "nothing" from "too much" asks for one byte more than it expects anyway.
int InflateIntoRuns(const unsigned char* source, std::size_t sourceLength, std::span<const OutputRun> runs,
                    std::size_t* produced) noexcept;

}  // namespace engine_detail

#endif
