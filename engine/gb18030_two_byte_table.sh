#!/usr/bin/env bash
# Writes OUT, a C++ source holding the code point of each of GB 18030's 23940 two-byte codes (lead
# byte 81 to FE, trail byte 40 to 7E and 80 to FE, in that order), as the build machine's iconv
# decodes them. The table is the one part of the encoding that is a list rather than arithmetic;
# the engine derives everything else from it (engine/gb18030_codes.cpp) and pins the codes that
# the editions of the standard moved, so the output does not depend on the iconv edition.
#   gb18030_two_byte_table.sh OUT
set -euo pipefail
export LC_ALL=C
out=$1
codes=$(mktemp)
trap 'rm -f "$codes" "$out.tmp"' EXIT

# Each code on a line of its own, so a code iconv could not decode would show as a short line.
for ((lead = 0x81; lead <= 0xFE; lead++)); do
  for ((trail = 0x40; trail <= 0xFE; trail++)); do
    ((trail == 0x7F)) && continue
    printf -v code '\\x%02x\\x%02x\\n' "$lead" "$trail"
    printf "$code"
  done
done >"$codes"

{
  echo '// Made by engine/gb18030_two_byte_table.sh from the build machine'"'"'s iconv; do not edit.'
  echo '#include "engine/gb18030_codes.h"'
  echo 'namespace engine_detail {'
  echo 'extern const std::uint32_t kGb18030TwoByteCodePoints[kGb18030TwoByteCount] = {'
  # Bytes one by one (od's widths and byte order differ between systems), four to a character,
  # each character followed by the line end that separates the codes.
  iconv -f GB18030 -t UTF-32LE <"$codes" | od -An -v -tx1 | awk '
    { for (i = 1; i <= NF; i++) {
        unit[k++ % 4] = $i
        if (k % 4) continue
        value = unit[3] unit[2] unit[1] unit[0]
        if (k % 8 == 0) {
          if (value != "0000000a") { print "a two-byte code does not decode to one character" > "/dev/stderr"; exit 1 }
          continue
        }
        line = line "0x" value ","
        if (++n % 8 == 0) { print line; line = "" }
    } }
    END { if (line != "") print line; if (n != 23940) { print "decoded " n " of 23940 two-byte codes" > "/dev/stderr"; exit 1 } }'
  echo '};'
  echo '}  // namespace engine_detail'
} >"$out.tmp"
mv "$out.tmp" "$out"
