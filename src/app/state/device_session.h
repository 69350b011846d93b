#pragma once

#include "core/models.h"
#include "state/clock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvia {

class ApplicationLifecycle;
class ChangeNotifier;
struct AppServices;

// The device's standing with the companion service: its identity (device
// code and key, the token inside the client), registration and the renewed
// registration after a refused token, the offline start, the 180-second
// heartbeat and the rule for a return to the foreground. It decides nothing
// about phases: it asks `isSettled` whether quiet checks are wanted and tells
// with signals what happened. GUI thread only.
class DeviceSession : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds HeartbeatInterval { 180'000 };
    // A return to the foreground within this time of the last synchronisation
    // (inclusive) asks the service nothing.
    static constexpr std::chrono::microseconds ResumeSyncAfter { 900'000'000 };

    struct Settings {
        std::shared_ptr<Clock> clock;
        // None: the platform's lifecycle.
        ApplicationLifecycle* lifecycle = nullptr;
        QString osVersion;
        // Whether quiet status checks are wanted now (the phase is ready or
        // waiting for a playlist).
        std::function<bool()> isSettled;
    };

    DeviceSession(std::shared_ptr<AppServices> services, ChangeNotifier& notifier, Settings settings);
    ~DeviceSession() override;

    const std::optional<QString>& deviceCode() const { return m_deviceCode; }
    const std::optional<QString>& deviceKey() const { return m_deviceKey; }
    // The last synchronisation used the cache because the service was unreachable.
    bool offline() const { return m_offline; }
    // This device registered before: a device code is known.
    bool registeredBefore() const { return m_deviceCode.has_value(); }
    std::optional<Clock::TimePoint> lastSync() const { return m_lastSync; }
    bool observing() const { return m_observing; }

    // Reads the device code and key and the token (into the client); answers
    // the identifier of the last channel played. Storage errors reach the caller.
    QCoro::Task<std::optional<QString>> readStoredIdentity();
    // Registers when there is no token, then asks for the status (device code
    // and key, stored) and the playlists. A refused token (401) registers anew
    // and asks again; errors of that second round reach the caller. None when
    // the service gave no answer at all (offline is set then); offline is
    // cleared after an answer.
    QCoro::Task<std::optional<QList<PlaylistSource>>> synchronise();
    // The boot ended well: the resume rule counts from now.
    void markSynced();

    // Installs the lifecycle observer and starts the heartbeat, once.
    void observe();
    // Stops the heartbeat and the lifecycle observer.
    void dispose();
    // Only the return to the foreground (active after anything else) counts.
    void onLifecycleChange(Qt::ApplicationState state);

Q_SIGNALS:
    void deviceChanged();
    void offlineChanged();
    // The application came back to the foreground; sent before any check.
    void returnedToForeground();
    // A quiet status check was answered.
    void statusConfirmed();

private:
    QCoro::Task<> registerDevice();
    QCoro::Task<QList<PlaylistSource>> askService();
    void setDevice(const QString& code, const QString& key);
    void setOffline(bool offline);
    void heartbeatTick();
    void startQuietStatusCheck();
    QCoro::Task<> quietStatusCheck();

    std::shared_ptr<AppServices> m_services;
    ChangeNotifier& m_notifier;
    Settings m_settings;
    QPointer<ApplicationLifecycle> m_lifecycle;
    Qt::ApplicationState m_lifecycleState = Qt::ApplicationActive;
    QMetaObject::Connection m_lifecycleConnection;
    std::unique_ptr<ClockTimer> m_heartbeat;

    std::optional<QString> m_deviceCode;
    std::optional<QString> m_deviceKey;
    bool m_offline = false;
    std::optional<Clock::TimePoint> m_lastSync;
    bool m_observing = false;
};

} // namespace orvia
