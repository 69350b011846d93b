#pragma once

#include "state/clock.h"

namespace orvia {

// A clock for tests: time stands still until advance() moves it on, and the
// timers that fall due on the way fire in the order of their due times, each
// seeing now() at its own due time.
class ManualClock final : public Clock {
public:
    // Starts at 2025-01-01 12:00 UTC unless told otherwise.
    explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(1735732800)));
    ~ManualClock() override;

    TimePoint now() const override;
    std::unique_ptr<ClockTimer> timer(Repeat repeat, std::function<void()> onTimeout) override;

    void advance(std::chrono::microseconds by);
    // The machine sleeps: the time moves on, the timers stand still (Qt's
    // timers run on a monotonic clock that stops while the machine sleeps).
    void suspend(std::chrono::microseconds by);
    // Timers that are running now.
    int activeTimers() const;

    struct Registry;

private:
    std::shared_ptr<Registry> m_registry;
};

} // namespace orvia
