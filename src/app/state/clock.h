#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace orvia {

// A timer made by a Clock. It calls its callback on the thread that made it,
// once (single-shot) or every interval until stopped; destroying it stops it.
class ClockTimer {
public:
    ClockTimer() = default;
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;
    virtual ~ClockTimer();

    // (Re)starts the timer: the first call comes one interval from now.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Time and timers for the rules that depend on them (the heartbeat, the resume
// rule, grace timers), so that tests can move time on at will. Use from the
// GUI thread only.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    enum class Repeat { Once, Periodic };

    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock();

    // Wall-clock time. A monotonic clock may stand still while the machine
    // sleeps, and a return after a night's sleep must count as a long absence.
    virtual TimePoint now() const = 0;
    virtual std::unique_ptr<ClockTimer> timer(Repeat repeat, std::function<void()> onTimeout) = 0;

    // The real clock and Qt timers, shared by everything that needs no other.
    static std::shared_ptr<Clock> system();
    // The clock of the flows QML makes (the player overlay, the live search):
    // the system clock unless a test set another before the first screen.
    static std::shared_ptr<Clock> forFlows();
    static void setForFlows(std::shared_ptr<Clock> clock);
};

} // namespace orvia
