/*
 * Counts holders and tells the platform backend only when the count leaves or returns to zero. The
 * backend's answer arrives separately through setGranted(), so holders can exist while nothing is
 * granted.
 */
#include "window/display_awake.h"

#include "core/logging.h"
#include "window/display_awake_backend.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace orvia {

namespace {

// Becomes null when the application object deletes the instance.
QPointer<DisplayAwake> sharedInstance;

} // namespace

DisplayAwake::DisplayAwake(QObject* parent)
    : QObject(parent)
    , m_backend(makeDisplayAwakeBackend([this](bool granted) { setGranted(granted); }))
{
}

// The backend lets go of whatever the platform still holds for it.
DisplayAwake::~DisplayAwake() = default;

DisplayAwake& DisplayAwake::instance()
{
    if (!sharedInstance)
        sharedInstance = new DisplayAwake(QCoreApplication::instance());
    return *sharedInstance;
}

void DisplayAwake::hold()
{
    // Two holds and one release leave the count at 1, with want(true) sent once and want(false)
    // not yet.
    if (++m_holders == 1)
        m_backend->want(true);
}

void DisplayAwake::release()
{
    if (m_holders == 0) {
        qCWarning(lcPlatform) << "display-awake release without a hold, ignored";
        return;
    }
    if (--m_holders == 0)
        m_backend->want(false);
}

void DisplayAwake::setGranted(bool granted)
{
    // A repeated report of the same state emits nothing.
    if (std::exchange(m_granted, granted) != granted)
        Q_EMIT grantedChanged(granted);
}

} // namespace orvia
