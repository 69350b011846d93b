#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>

Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;

// The first-run poll: while it exists and is enabled it asks the companion
// service every interval whether a playlist arrived (one added on the web
// panel from another device); the phase change that follows takes the
// first-run screen away. At most one request is in flight: a tick that finds
// one running is skipped. The check swallows its own failures. GUI thread only.
class RemotePlaylistPoll : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged FINAL)
    // Milliseconds between two ticks.
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)

public:
    static constexpr std::chrono::milliseconds DefaultInterval { 5000 };

    explicit RemotePlaylistPoll(QObject* parent = nullptr);

    AppState* state() const { return m_state; }
    void setState(AppState* state);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int interval() const { return m_timer.interval(); }
    void setInterval(int milliseconds);
    bool busy() const { return m_busy; }

Q_SIGNALS:
    void stateChanged();
    void enabledChanged();
    void intervalChanged();
    void busyChanged();
    // One check of the service ended.
    void checked();

private:
    void updateTimer();
    void tick();
    QCoro::Task<> check();
    void setBusy(bool busy);

    QPointer<AppState> m_state;
    bool m_enabled = true;
    bool m_busy = false;
    QTimer m_timer;
};

} // namespace orvia
