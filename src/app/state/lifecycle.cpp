/*
 * Holds one application state and announces it only when it differs from the last. platform()
 * builds the shared instance on first use and feeds setState() from the QGuiApplication.
 */
#include "state/lifecycle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace orvia {

ApplicationLifecycle::ApplicationLifecycle(Qt::ApplicationState initial, QObject* parent)
    : QObject(parent)
    , m_state(initial)
{
}

ApplicationLifecycle* ApplicationLifecycle::platform()
{
    // The application object is the parent and deletes the instance; QPointer then turns null, so
    // a later call builds a new one instead of returning a dangling pointer.
    static QPointer<ApplicationLifecycle> instance;
    if (!instance) {
        auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        instance = new ApplicationLifecycle(
            gui ? QGuiApplication::applicationState() : Qt::ApplicationActive, QCoreApplication::instance());
        if (gui)
            connect(
                gui, &QGuiApplication::applicationStateChanged, instance, &ApplicationLifecycle::setState);
    }
    return instance;
}

void ApplicationLifecycle::setState(Qt::ApplicationState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace orvia
