// What the reading steps can reuse from one block to the next within one conversion.
#ifndef PAGEWISP_ENGINE_EBK2_READ_SCRATCH_H
#define PAGEWISP_ENGINE_EBK2_READ_SCRATCH_H

#include "engine/byte_buffer.h"
#include "engine/inflate.h"

class Ebk2ReadScratch {
public:
  engine_detail::Inflater inflater;
  engine_detail::ByteBuffer packed;  // grows to the largest block's packed size, no further
};

#endif
