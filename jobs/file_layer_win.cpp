/*
 * Returns an owned copy of the typed text, trailing blanks included.
 */
#include "jobs/file_layer.h"

std::string AsOpenedByFileLayer(std::string_view typed) { return std::string(typed); }
