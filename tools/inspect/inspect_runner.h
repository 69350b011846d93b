#pragma once

#include "inspect_args.h"

#include <cstdio>

namespace orvia::inspect {

// Reads the playlist, writes the JSON lines to `out` and any Turkish error
// message to `err`. Returns the process exit code.
int runInspect(const InspectArgs& args, std::FILE* out, std::FILE* err);

} // namespace orvia::inspect
