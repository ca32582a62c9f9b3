// How the file layer reads a path typed by the user.
#ifndef PAGEWISP_JOBS_FILE_LAYER_H
#define PAGEWISP_JOBS_FILE_LAYER_H

#include <string>
#include <string_view>

// The path that opens what the Win32 file layer would open for `typed`: there, blanks at the end of a
// name are ignored by the layer itself, so the text passes unchanged; elsewhere they are dropped here,
// so that the blank the file picker puts behind each path does no harm.
std::string AsOpenedByFileLayer(std::string_view typed);

#endif
