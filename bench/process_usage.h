#pragma once

// What a process costs, read from /proc: CPU time and resident memory.

#include <sys/types.h>

namespace orvia::bench {

// utime + stime of the process in seconds, or a negative value when it is gone.
double cpuSeconds(pid_t pid);
// VmRSS in kB, or -1 when it cannot be read.
long residentKb(pid_t pid);

} // namespace orvia::bench
