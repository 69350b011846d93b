#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvia::companion {

// Counts failed attempts per key (a device code) in a sliding window. After
// `maxFailures` failures within `window` the key is blocked until the oldest
// of them leaves the window. Called from the server's worker threads.
class FailureLimiter {
public:
    using Clock = std::chrono::steady_clock;

    FailureLimiter(int maxFailures, std::chrono::seconds window);

    // Zero when attempts are allowed, else how long until the next one is.
    std::chrono::seconds blockedFor(const std::string& key, Clock::time_point now = Clock::now());
    void recordFailure(const std::string& key, Clock::time_point now = Clock::now());
    // blockedFor and, when that is zero, recordFailure in one step, so
    // concurrent attempts cannot all pass the check before any is counted.
    // A successful attempt calls clear afterwards.
    std::chrono::seconds tryAttempt(const std::string& key, Clock::time_point now = Clock::now());
    void clear(const std::string& key);

private:
    std::chrono::seconds blockedForLocked(const std::string& key, Clock::time_point now);
    void recordFailureLocked(const std::string& key, Clock::time_point now);
    void forgetOld(std::deque<Clock::time_point>& failures, Clock::time_point now) const;

    int m_maxFailures;
    std::chrono::seconds m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::deque<Clock::time_point>> m_failures;
};

} // namespace orvia::companion
