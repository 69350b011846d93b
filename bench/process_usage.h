#pragma once

// What a process costs, read from /proc: CPU time and resident memory.

#include <QString>

#include <map>

#include <sys/types.h>

namespace orvia::bench {

// utime + stime of the process in seconds, or a negative value when it is gone.
double cpuSeconds(pid_t pid);
// VmRSS in kB, or -1 when it cannot be read.
long residentKb(pid_t pid);

struct ThreadTime {
    QString name;
    double seconds = 0;
};
// utime + stime of each thread of the process, by thread id.
std::map<pid_t, ThreadTime> threadTimes(pid_t pid);
// Where the CPU time between two readings went: thread names with their
// numbers folded ("llvmpipe-3" counts as "llvmpipe-N"), each as a percentage
// of one core over wallSeconds, the largest first.
QString busiestThreads(const std::map<pid_t, ThreadTime>& before, const std::map<pid_t, ThreadTime>& after,
    double wallSeconds, int count = 6);

} // namespace orvia::bench
