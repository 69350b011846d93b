#include "state/change_notifier.h"

#include <algorithm>

namespace orvia {

ChangeNotifier::ChangeNotifier(std::function<void()> afterChanges)
    : m_afterChanges(std::move(afterChanges))
{
}

ChangeNotifier::Batch::Batch(ChangeNotifier& notifier)
    : m_notifier(notifier)
{
    ++m_notifier.m_depth;
}

ChangeNotifier::Batch::~Batch()
{
    if (--m_notifier.m_depth == 0)
        m_notifier.flush();
}

void ChangeNotifier::announce(QObject* sender, const QMetaMethod& signal, Order order)
{
    const bool known = std::any_of(m_pending.begin(), m_pending.end(),
        [&](const Pending& p) { return p.sender == sender && p.signal == signal; });
    if (!known)
        m_pending.push_back({ sender, signal, order });
    if (m_depth == 0)
        flush();
}

// A slot may change more state while the signals go out: what it announces
// joins this round (or starts the next one), so nothing is lost.
void ChangeNotifier::flush()
{
    ++m_depth;
    bool any = false;
    while (!m_pending.empty()) {
        const auto normal = std::find_if(
            m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.order == Order::Normal; });
        const auto next = normal != m_pending.end() ? normal : m_pending.begin();
        const Pending pending = *next;
        m_pending.erase(next);
        if (pending.sender) {
            any = true;
            pending.signal.invoke(pending.sender.data(), Qt::DirectConnection);
        }
    }
    --m_depth;
    if (any && m_afterChanges)
        m_afterChanges();
}

} // namespace orvia
