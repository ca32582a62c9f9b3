// The byte-order marks a converted text file begins with, as the bytes the tests compare files against.
#ifndef PAGEWISP_TESTS_SUPPORT_BYTE_ORDER_MARKS_H
#define PAGEWISP_TESTS_SUPPORT_BYTE_ORDER_MARKS_H

#include <string>

namespace testsupport {

// Strings, not views: tests put them before the text they expect with operator+.
inline const std::string kUtf16LeBom = "\xFF\xFE";
inline const std::string kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace testsupport

#endif
