/*
 * Establishes who this device is to the service and keeps checking that the service answers. At
 * start readStoredIdentity loads the stored identity and hands the token to the client;
 * synchronise relies on that token to decide whether to register first. After observe, a periodic
 * timer and returns to the foreground both lead to the same quiet status check, which runs only
 * while isSettled says so. The time of the last success, set by markSynced and by quiet checks, is
 * what a return to the foreground is measured against. Coroutines check that the session still
 * exists before touching its members after a wait.
 */
#include "state/device_session.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/detached.h"
#include "state/app_services.h"
#include "state/change_notifier.h"
#include "state/lifecycle.h"

#include <QJsonObject>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

QString requiredDeviceText(const QJsonObject& status, QLatin1StringView key)
{
    // A missing key yields an undefined value, so it fails the same test as null or a number. An
    // empty string is still text and passes.
    const QJsonValue value = status.value(key);
    if (!value.isString())
        throw FormatError(u"device status: \"%1\" is missing or not text"_s.arg(key));
    return value.toString();
}

} // namespace

// The lifecycle is read from m_settings, not from the parameter, which has been moved from by
// then; this relies on m_settings being declared before m_lifecycle.
DeviceSession::DeviceSession(
    std::shared_ptr<AppServices> services, ChangeNotifier& notifier, Settings settings)
    : m_services(std::move(services))
    , m_notifier(notifier)
    , m_settings(std::move(settings))
    , m_lifecycle(m_settings.lifecycle)
{
}

DeviceSession::~DeviceSession()
{
    dispose();
}

// Every value is read into a local and taken only once this object is known
// to be still there: the session may go while a read is under way.
QCoro::Task<std::optional<QString>> DeviceSession::readStoredIdentity()
{
    const QPointer<DeviceSession> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    const std::optional<QString> code = co_await services->store.deviceCode();
    if (!self)
        co_return std::nullopt;
    // Each value is applied as soon as it is read, so if a later read throws, the earlier ones
    // stay in place.
    m_notifier.assign(m_deviceCode, code, this, &DeviceSession::deviceChanged);
    const std::optional<QString> key = co_await services->store.deviceKey();
    if (!self)
        co_return std::nullopt;
    m_notifier.assign(m_deviceKey, key, this, &DeviceSession::deviceChanged);
    const std::optional<QString> token = co_await services->store.apiToken();
    if (!self)
        co_return std::nullopt;
    // A missing token is passed on as well; synchronise then finds none in the client and
    // registers.
    services->api.setToken(token);
    const std::optional<QString> lastChannel = co_await services->store.lastChannelId();
    co_return lastChannel;
}

QCoro::Task<std::optional<QList<PlaylistSource>>> DeviceSession::synchronise()
{
    const QPointer<DeviceSession> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    // co_await is not allowed in a handler, so the refusal is taken out of it first.
    std::optional<ApiException> refused;
    try {
        if (!services->api.token()) {
            co_await registerDevice();
            if (!self)
                co_return std::nullopt;
        }
        QList<PlaylistSource> playlists = co_await askService();
        if (self)
            setOffline(false);
        co_return playlists;
    } catch (const ApiException& error) {
        refused = error;
    }
    if (!self)
        co_return std::nullopt;
    // This second round lies outside the try block, so another 401 goes to the caller instead of
    // starting a third round.
    if (refused->status() == 401) {
        // The token is no longer accepted: this device registers anew.
        co_await registerDevice();
        if (!self)
            co_return std::nullopt;
        QList<PlaylistSource> playlists = co_await askService();
        if (self)
            setOffline(false);
        co_return playlists;
    }
    // Status 0 stands for no answer at all and leads to the offline start. Another code, such as
    // 500, means the service did answer, so it is thrown and the offline flag stays as it was.
    if (refused->status() != 0)
        throw *refused;
    qCWarning(lcBoot).noquote() << u"boot: "_s + refused->text();
    setOffline(true);
    co_return std::nullopt;
}

QCoro::Task<> DeviceSession::registerDevice()
{
    const QPointer<DeviceSession> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    const QString hardwareId = co_await services->store.hardwareId();
    if (!self)
        co_return;
    const RegisterResult registered = co_await services->api.registerDevice(hardwareId, m_settings.osVersion);
    if (!self)
        co_return;
    // Both writes come before setDevice, so a failed write leaves the code and key in memory
    // unchanged and announces nothing.
    co_await services->store.setApiToken(registered.token);
    if (!self)
        co_return;
    co_await services->store.setDevice(registered.deviceCode, registered.deviceKey);
    if (!self)
        co_return;
    setDevice(registered.deviceCode, registered.deviceKey);
}

QCoro::Task<QList<PlaylistSource>> DeviceSession::askService()
{
    const QPointer<DeviceSession> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    const QJsonObject status = co_await services->api.status();
    if (!self)
        co_return {};
    // Both texts are read before either is used, so a reply lacking one of them changes neither
    // memory nor the store.
    const QString code = requiredDeviceText(status, "device_code"_L1);
    const QString key = requiredDeviceText(status, "device_key"_L1);
    setDevice(code, key);
    co_await services->store.setDevice(code, key);
    if (!self)
        co_return {};
    QList<PlaylistSource> playlists = co_await services->api.playlists();
    co_return playlists;
}

void DeviceSession::setDevice(const QString& code, const QString& key)
{
    // The batch joins the two assignments, so that observers of deviceChanged do not see a new
    // code paired with the old key.
    const auto batch = m_notifier.batch();
    m_notifier.assign(m_deviceCode, std::optional<QString>(code), this, &DeviceSession::deviceChanged);
    m_notifier.assign(m_deviceKey, std::optional<QString>(key), this, &DeviceSession::deviceChanged);
}

void DeviceSession::setOffline(bool offline)
{
    m_notifier.assign(m_offline, offline, this, &DeviceSession::offlineChanged);
}

void DeviceSession::markSynced()
{
    m_lastSync = m_settings.clock->now();
}

// ---- Lifecycle and heartbeat ------------------------------------------------

void DeviceSession::observe()
{
    if (m_observing)
        return;
    m_observing = true;
    if (!m_lifecycle)
        m_lifecycle = ApplicationLifecycle::platform();
    if (m_lifecycle) {
        // The current state is taken before connecting, so the first change is compared with the
        // real state and not with the field's default of active.
        m_lifecycleState = m_lifecycle->state();
        m_lifecycleConnection = connect(
            m_lifecycle, &ApplicationLifecycle::stateChanged, this, &DeviceSession::onLifecycleChange);
    }
    m_heartbeat = m_settings.clock->timer(Clock::Repeat::Periodic, [this] { heartbeatTick(); });
    m_heartbeat->start(HeartbeatInterval);
}

// May be called repeatedly, and the destructor does so too. The timer goes first because its
// callback holds a plain pointer to this object. Since m_observing is cleared, a later observe
// would start everything again.
void DeviceSession::dispose()
{
    m_heartbeat.reset();
    if (m_observing)
        disconnect(m_lifecycleConnection);
    m_observing = false;
}

void DeviceSession::heartbeatTick()
{
    if (m_settings.isSettled())
        startQuietStatusCheck();
}

void DeviceSession::onLifecycleChange(Qt::ApplicationState state)
{
    // Inactive to active counts as a return, active to active does not. The new state is stored
    // before the early exit, so that the next change is compared with it.
    const bool returned = state == Qt::ApplicationActive && m_lifecycleState != Qt::ApplicationActive;
    m_lifecycleState = state;
    if (!returned)
        return;
    Q_EMIT returnedToForeground();
    // Asked after the signal, so a phase changed by a directly connected slot is already taken
    // into account.
    if (!m_settings.isSettled())
        return;
    // After exactly 900 seconds nothing is asked; one microsecond more starts a check. Without an
    // earlier success the check always runs.
    if (m_lastSync && m_settings.clock->now() - *m_lastSync <= ResumeSyncAfter)
        return;
    startQuietStatusCheck();
}

void DeviceSession::startQuietStatusCheck()
{
    // Background work: a failure leaves the state as it was and is only logged.
    startDetached(this, quietStatusCheck(), lcBoot, u"quiet status check"_s);
}

QCoro::Task<> DeviceSession::quietStatusCheck()
{
    const QPointer<DeviceSession> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    // The reply's content is not used; that the call returned without throwing is the
    // confirmation. A failure throws here, so m_lastSync keeps its old time and statusConfirmed is
    // not sent.
    co_await services->api.status();
    if (!self)
        co_return;
    m_lastSync = m_settings.clock->now();
    Q_EMIT statusConfirmed();
}

} // namespace orvia
