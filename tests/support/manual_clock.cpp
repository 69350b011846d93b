/*
 * Keeps a time that moves only when a test calls advance() or suspend(), and runs timer callbacks
 * synchronously inside advance(). The clock owns a registry of timer entries, and each timer
 * handle refers to its entry by id through a weak pointer, so a handle that outlives the clock
 * simply does nothing.
 */
#include "manual_clock.h"

#include <algorithm>
#include <vector>

namespace orvia {

struct ManualClock::Registry {
    struct Entry {
        int id = 0;
        Repeat repeat = Repeat::Once;
        bool active = false;
        TimePoint due;
        std::chrono::microseconds interval { 0 };
        // Shared, so that a callback that destroys its own timer still runs to its end.
        std::shared_ptr<std::function<void()>> onTimeout;
    };

    // The pointer is good only until an entry is added or erased, which is why handles keep ids.
    Entry* find(int id)
    {
        const auto it
            = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
        return it == entries.end() ? nullptr : &*it;
    }

    TimePoint now;
    int nextId = 1;
    std::vector<Entry> entries;
};

namespace {

class ManualClockTimer final : public ClockTimer {
public:
    ManualClockTimer(std::weak_ptr<ManualClock::Registry> registry, int id)
        : m_registry(std::move(registry))
        , m_id(id)
    {
    }

    ~ManualClockTimer() override
    {
        if (const auto registry = m_registry.lock())
            std::erase_if(registry->entries, [this](const auto& e) { return e.id == m_id; });
    }

    void start(std::chrono::milliseconds interval) override
    {
        if (const auto registry = m_registry.lock()) {
            if (auto* entry = registry->find(m_id)) {
                entry->active = true;
                entry->interval = interval;
                // Starting an active timer again restarts its full interval from the current time.
                entry->due = registry->now + interval;
            }
        }
    }

    void stop() override
    {
        if (const auto registry = m_registry.lock())
            if (auto* entry = registry->find(m_id))
                entry->active = false;
    }

    bool isActive() const override
    {
        const auto registry = m_registry.lock();
        const auto* entry = registry ? registry->find(m_id) : nullptr;
        return entry && entry->active;
    }

private:
    std::weak_ptr<ManualClock::Registry> m_registry;
    int m_id;
};

} // namespace

ManualClock::ManualClock(TimePoint start)
    : m_registry(std::make_shared<Registry>())
{
    m_registry->now = start;
}

ManualClock::~ManualClock() = default;

Clock::TimePoint ManualClock::now() const
{
    return m_registry->now;
}

std::unique_ptr<ClockTimer> ManualClock::timer(Repeat repeat, std::function<void()> onTimeout)
{
    const int id = m_registry->nextId++;
    m_registry->entries.push_back(
        { id, repeat, false, {}, {}, std::make_shared<std::function<void()>>(std::move(onTimeout)) });
    return std::make_unique<ManualClockTimer>(m_registry, id);
}

void ManualClock::advance(std::chrono::microseconds by)
{
    // Keeps the registry alive if a callback destroys the clock.
    const std::shared_ptr<Registry> registry = m_registry;
    const TimePoint target = registry->now + by;
    for (;;) {
        // The earliest due timer; callbacks may add, start, stop or destroy timers.
        Registry::Entry* next = nullptr;
        // Among equal due times the timer created first wins. A repeating 10 ms timer advanced by
        // 25 ms from zero fires at 10 and 20, and is next due at 30.
        for (Registry::Entry& entry : registry->entries)
            if (entry.active && entry.due <= target && (!next || entry.due < next->due))
                next = &entry;
        if (!next)
            break;
        registry->now = next->due;
        // Rescheduled before the callback, so a start() or stop() made inside it has the last
        // word. A repeating timer with a zero interval fires once, since it would otherwise stay
        // due and the loop would never end.
        if (next->repeat == Repeat::Once || next->interval <= std::chrono::microseconds::zero())
            next->active = false;
        else
            next->due += next->interval;
        // The callback may change the entries and leave next dangling, so it is not used after
        // this copy.
        const std::shared_ptr<std::function<void()>> callback = next->onTimeout;
        (*callback)();
    }
    registry->now = target;
}

void ManualClock::suspend(std::chrono::microseconds by)
{
    m_registry->now += by;
    // Due times shift with the clock, so remaining waits are unchanged and nothing fires: now 10
    // and due 30, suspended by 100, become 110 and 130.
    for (Registry::Entry& entry : m_registry->entries)
        entry.due += by;
}

int ManualClock::activeTimers() const
{
    return int(std::count_if(m_registry->entries.begin(), m_registry->entries.end(),
        [](const Registry::Entry& e) { return e.active; }));
}

} // namespace orvia
