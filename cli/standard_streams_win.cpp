/*
 * Judges standard output by its handle alone and opens nothing, so usable keeps its default of
 * true.
 */
#include "cli/standard_streams.h"

#include <windows.h>

StandardStreamsAtStart SecureStandardStreams() {
  StandardStreamsAtStart streams;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  streams.outputWasClosed =
      output == nullptr || output == INVALID_HANDLE_VALUE || GetFileType(output) == FILE_TYPE_UNKNOWN;
  return streams;
}
