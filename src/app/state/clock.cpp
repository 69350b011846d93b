/*
 * Implements the clock and its timers with the system clock and QTimer, and holds one process-wide
 * slot through which the clock for flows can be replaced.
 */
#include "state/clock.h"

#include <QTimer>

#include <algorithm>
#include <vector>

namespace orvia {

ClockTimer::~ClockTimer() = default;
Clock::~Clock() = default;

namespace {

class QtClockTimer final : public ClockTimer {
public:
    QtClockTimer(Clock::Repeat repeat, std::function<void()> onTimeout)
    {
        m_timer.setSingleShot(repeat == Clock::Repeat::Once);
        // Coarse timers may be off by about 5 percent, so a 10 second interval can end half a
        // second early or late.
        m_timer.setTimerType(Qt::CoarseTimer);
        // The timer is its own context object, so the connection ends together with it.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(onTimeout));
    }

    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
    std::unique_ptr<ClockTimer> timer(Repeat repeat, std::function<void()> onTimeout) override
    {
        return std::make_unique<QtClockTimer>(repeat, std::move(onTimeout));
    }
};

} // namespace

std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

namespace {

std::shared_ptr<Clock>& flowClock()
{
    static std::shared_ptr<Clock> clock;
    return clock;
}

} // namespace

std::shared_ptr<Clock> Clock::forFlows()
{
    return flowClock() ? flowClock() : system();
}

void Clock::setForFlows(std::shared_ptr<Clock> clock)
{
    // Passing null brings back the system clock. Whoever already holds the earlier clock keeps it.
    flowClock() = std::move(clock);
}

} // namespace orvia
