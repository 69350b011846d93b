#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvia::companion {

// Counts attempts per key in a sliding window: wrong device keys per device
// code on the web panel, registrations per client address on the API. After
// `maxAttempts` attempts within `window` the key is blocked until the oldest
// of them leaves the window. Called from the server's worker threads; one
// mutex guards the counts.
class AttemptLimiter {
public:
    using Clock = std::chrono::steady_clock;

    AttemptLimiter(int maxAttempts, std::chrono::seconds window);

    // Zero when attempts are allowed, else how long until the next one is.
    std::chrono::seconds blockedFor(const std::string& key, Clock::time_point now = Clock::now());
    void recordAttempt(const std::string& key, Clock::time_point now = Clock::now());
    // blockedFor and, when that is zero, recordAttempt in one step, so
    // concurrent attempts cannot all pass the check before any is counted.
    // A refused attempt is not counted: a client that keeps trying while
    // blocked is let in once its window has passed.
    std::chrono::seconds tryAttempt(const std::string& key, Clock::time_point now = Clock::now());
    // Forgets the key's attempts (the panel, after a right key).
    void clear(const std::string& key);

    // Keys with attempts still held. Keys whose attempts have all left the
    // window are dropped as the table grows, so that many one-off clients do
    // not hold memory for ever.
    std::size_t trackedKeys();

private:
    using Attempts = std::deque<Clock::time_point>;

    std::chrono::seconds blockedForLocked(const std::string& key, Clock::time_point now);
    void recordAttemptLocked(const std::string& key, Clock::time_point now);
    void forgetOld(Attempts& attempts, Clock::time_point now) const;
    void dropIdleKeysLocked(Clock::time_point now);

    static constexpr std::size_t smallestSweep = 1024;

    int m_maxAttempts;
    std::chrono::seconds m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, Attempts> m_attempts;
    // The table size at which idle keys are next dropped: twice what was left
    // after the last sweep, so each sweep is paid for by as many new keys.
    std::size_t m_sweepAt = smallestSweep;
};

} // namespace orvia::companion
