/*
 * Turns a boolean property into at most one hold on the shared display-awake counter, given back
 * on deactivation or destruction.
 */
#include "window/keep_display_awake.h"

#include "window/display_awake.h"

namespace orvia {

KeepDisplayAwake::KeepDisplayAwake(QObject* parent)
    : QObject(parent)
{
}

KeepDisplayAwake::~KeepDisplayAwake()
{
    letGo();
}

void KeepDisplayAwake::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active) {
        m_held = &DisplayAwake::instance();
        m_held->hold();
    } else {
        letGo();
    }
    Q_EMIT activeChanged();
}

void KeepDisplayAwake::letGo()
{
    // Null when nothing is held or the instance is already gone, so a repeated call releases
    // nothing.
    if (DisplayAwake* held = m_held.data()) {
        m_held.clear();
        held->release();
    }
}

} // namespace orvia
