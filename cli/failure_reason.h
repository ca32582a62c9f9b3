// The words an error line uses for each kind of failed conversion.
#ifndef PAGEWISP_CLI_FAILURE_REASON_H
#define PAGEWISP_CLI_FAILURE_REASON_H

#include "engine/converter.h"

const char* FailureReason(ConvertResult result);

#endif
