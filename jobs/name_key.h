// The form under which a file system files a name: two names are one file when their keys are equal.
#ifndef PAGEWISP_JOBS_NAME_KEY_H
#define PAGEWISP_JOBS_NAME_KEY_H

#include <string>
#include <string_view>

#include "base/path_syntax.h"
#include "jobs/distinct_targets.h"

std::string NameKey(std::string_view name, const PathSyntax& syntax, NameMatching matching);

#endif
