#include "rate_limit.h"

#include <algorithm>

namespace orvia::companion {

FailureLimiter::FailureLimiter(int maxFailures, std::chrono::seconds window)
    : m_maxFailures(std::max(maxFailures, 1))
    , m_window(window)
{
}

void FailureLimiter::forgetOld(std::deque<Clock::time_point>& failures, Clock::time_point now) const
{
    while (!failures.empty() && now - failures.front() >= m_window)
        failures.pop_front();
}

std::chrono::seconds FailureLimiter::blockedFor(const std::string& key, Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    return blockedForLocked(key, now);
}

void FailureLimiter::recordFailure(const std::string& key, Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    recordFailureLocked(key, now);
}

std::chrono::seconds FailureLimiter::tryAttempt(const std::string& key, Clock::time_point now)
{
    const std::lock_guard lock(m_mutex);
    const std::chrono::seconds wait = blockedForLocked(key, now);
    if (wait.count() == 0)
        recordFailureLocked(key, now);
    return wait;
}

std::chrono::seconds FailureLimiter::blockedForLocked(const std::string& key, Clock::time_point now)
{
    const auto found = m_failures.find(key);
    if (found == m_failures.end())
        return std::chrono::seconds(0);
    std::deque<Clock::time_point>& failures = found->second;
    forgetOld(failures, now);
    if (failures.empty()) {
        m_failures.erase(found);
        return std::chrono::seconds(0);
    }
    if (int(failures.size()) < m_maxFailures)
        return std::chrono::seconds(0);
    const auto left = failures.front() + m_window - now;
    // Rounded up, so a client that waits exactly this long is let in.
    return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(left));
}

void FailureLimiter::recordFailureLocked(const std::string& key, Clock::time_point now)
{
    std::deque<Clock::time_point>& failures = m_failures[key];
    forgetOld(failures, now);
    failures.push_back(now);
    // Only the newest maxFailures decide whether the key is blocked.
    while (int(failures.size()) > m_maxFailures)
        failures.pop_front();
}

void FailureLimiter::clear(const std::string& key)
{
    const std::lock_guard lock(m_mutex);
    m_failures.erase(key);
}

} // namespace orvia::companion
