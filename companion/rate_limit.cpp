/*
 * Keeps a queue of attempt times per key, oldest first, and derives blocking from the queue's
 * length and its front. The public methods take the mutex and pass on to the Locked ones, which
 * expect it to be held; the mutex is not recursive, so a Locked method must not call a public one.
 * Expired times go when their key is next used, and keys that are not used again go in an
 * occasional sweep.
 */
#include "rate_limit.h"

#include <algorithm>

namespace orvia::companion {

// A limit below 1 is raised to 1: with 0 each attempt would be trimmed as soon as it was recorded,
// and nothing would ever be blocked.
AttemptLimiter::AttemptLimiter(int maxAttempts, std::chrono::seconds window)
    : m_maxAttempts(std::max(maxAttempts, 1))
    , m_window(window)
{
}

void AttemptLimiter::forgetOld(Attempts& attempts, Clock::time_point now) const
{
    // Stopping at the first recent time relies on the queue being in time order. An attempt
    // exactly one window old has already left.
    while (!attempts.empty() && now - attempts.front() >= m_window)
        attempts.pop_front();
}

std::chrono::seconds AttemptLimiter::blockedFor(const std::string& key, Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    return blockedForLocked(key, now);
}

void AttemptLimiter::recordAttempt(const std::string& key, Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    recordAttemptLocked(key, now);
}

std::chrono::seconds AttemptLimiter::tryAttempt(const std::string& key, Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    const std::chrono::seconds wait = blockedForLocked(key, now);
    if (wait.count() == 0)
        recordAttemptLocked(key, now);
    return wait;
}

std::chrono::seconds AttemptLimiter::blockedForLocked(const std::string& key, Clock::time_point now)
{
    const auto found = m_attempts.find(key);
    if (found == m_attempts.end())
        return std::chrono::seconds(0);
    Attempts& attempts = found->second;
    forgetOld(attempts, now);
    if (attempts.empty()) {
        m_attempts.erase(found);
        return std::chrono::seconds(0);
    }
    if (int(attempts.size()) < m_maxAttempts)
        return std::chrono::seconds(0);
    // With a window of 600 s and the oldest attempt 599.5 s ago, 0.5 s is left and the answer is 1
    // s.
    const auto left = attempts.front() + m_window - now;
    // Rounded up, so a client that waits exactly this long is let in.
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(left));
}

void AttemptLimiter::recordAttemptLocked(const std::string& key, Clock::time_point now)
{
    // The sweep must come before the reference below is taken: it erases empty entries, so it
    // could remove the one just created for this key.
    if (m_attempts.size() >= m_sweepAt)
        dropIdleKeysLocked(now);
    Attempts& attempts = m_attempts[key];
    forgetOld(attempts, now);
    attempts.push_back(now);
    // Only the newest maxAttempts decide whether the key is blocked.
    while (int(attempts.size()) > m_maxAttempts)
        attempts.pop_front();
}

void AttemptLimiter::dropIdleKeysLocked(Clock::time_point now)
{
    // The newest attempt is at the back: a key is idle once that one has left.
    std::erase_if(m_attempts,
        [&](const auto& entry) { return entry.second.empty() || now - entry.second.back() >= m_window; });
    // With 1500 keys left the next sweep comes at 3000; with 100 left it comes at 1024.
    m_sweepAt = std::max(smallestSweep, 2 * m_attempts.size());
}

void AttemptLimiter::clear(const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    m_attempts.erase(key);
}

std::size_t AttemptLimiter::trackedKeys()
{
    const std::lock_guard lock(m_mutex);
    return m_attempts.size();
}

} // namespace orvia::companion
