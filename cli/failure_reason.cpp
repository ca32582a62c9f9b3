#include "cli/failure_reason.h"

const char* FailureReason(ConvertResult result) {
  switch (result) {
    case CONVERT_ERR_OPEN_SOURCE: return "cannot open the book";
    case CONVERT_ERR_READ: return "the file is cut short";
    case CONVERT_ERR_DATA: return "the data is corrupt";
    case CONVERT_ERR_OPEN_TARGET: return "cannot create the text file";
    case CONVERT_ERR_WRITE: return "cannot write the text file";
    case CONVERT_ERR_MEMORY: return "out of memory";
    default: return "the conversion failed";
  }
}
