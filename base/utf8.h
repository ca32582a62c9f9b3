// Whether bytes are well-formed UTF-8, one sequence at a time.
#ifndef PAGEWISP_BASE_UTF8_H
#define PAGEWISP_BASE_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when there is none: overlong
// forms, surrogates, values past U+10FFFF and a sequence cut short by the end are ill-formed. codePoint
// gets the sequence's value when it is well-formed.
std::size_t Utf8SequenceLength(std::string_view bytes, std::uint32_t& codePoint);

#endif
