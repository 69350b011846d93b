#include "state/app_state.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/app_prefs.h"
#include "services/catalog_loader.h"
#include "services/key_value.h"
#include "services/library_prefs.h"
#include "services/prefs_store.h"
#include "services/storage.h"
#include "state/lifecycle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QSysInfo>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

QPointer<AppState> instance;

std::optional<AppState::Dependencies>& sharedDependencies()
{
    static std::optional<AppState::Dependencies> dependencies;
    return dependencies;
}

const QString bootFallback = u"Uygulama başlatılamadı. Tekrar dene."_s;
const QString offlineWithoutDevice
    = u"İnternet bağlantısı yok ve bu cihazda kayıtlı bilgi bulunmuyor. Bağlantını kontrol edip tekrar dene."_s;
const QString noLiveChannels = u"Bu listede canlı kanal bulunamadı."_s;

void logBootError(const std::exception_ptr& error)
{
    qCWarning(lcBoot).noquote() << u"boot: "_s + errorText(error);
}

QString requiredDeviceText(const QJsonObject& status, QLatin1StringView key)
{
    const QJsonValue value = status.value(key);
    if (!value.isString())
        throw FormatError(u"device status: \"%1\" is missing or not text"_s.arg(key));
    return value.toString();
}

} // namespace

// The service objects. Member coroutines hold a reference while they run, so
// that an answer arriving after the state object is gone finds its network
// manager and client still there.
struct AppState::Services {
    explicit Services(const Dependencies& dependencies)
        : apiHttp(new QNetworkAccessManager)
        , api(apiHttp.get(), dependencies.serviceUrl, dependencies.serviceTimeLimit)
        , store(dependencies.secureBackend)
        , loaderHttp(new QNetworkAccessManager)
        , loader(loaderHttp.get())
    {
    }

    // A network manager may be released from within one of its replies'
    // signals; it goes from the event loop instead.
    struct Later {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    std::unique_ptr<QNetworkAccessManager, Later> apiHttp;
    OrviaApi api;
    SecureStore store;
    std::unique_ptr<QNetworkAccessManager, Later> loaderHttp;
    CatalogLoader loader;
};

// What the observers last heard, to tell them only what changed.
struct AppState::Seen {
    Phase phase = Phase::Booting;
    QString fatalMessage;
    bool offline = false;
    std::optional<QString> deviceCode;
    std::optional<QString> deviceKey;
    QList<PlaylistSource> playlists;
    std::optional<PlaylistSource> active;
    bool catalogLoading = false;
    QString catalogError;
    bool listExpired = false;
    bool listAccountExpired = false;
    quint64 accountRevision = 0;
    quint64 liveRevision = 0;
    std::optional<QString> lastChannelId;
    QString liveSort, vodSort, subtitleLang, audioLang;
    bool hasPin = false;
};

AppState::AppState(QObject* parent)
    : AppState(Dependencies {}, parent)
{
}

AppState::AppState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_services(std::make_shared<Services>(dependencies))
    , m_serviceUrl(dependencies.serviceUrl)
    , m_clock(dependencies.clock ? dependencies.clock : Clock::system())
    , m_lifecycle(dependencies.lifecycle)
    , m_osVersion(dependencies.osVersion.isEmpty() ? QSysInfo::productVersion() : dependencies.osVersion)
    , m_prefsPath(dependencies.prefsPath)
    , m_connectionTestLimit(dependencies.connectionTestTimeLimit)
    , m_playlistModel(new PlaylistListModel(this))
{
    m_seen = std::make_unique<Seen>(snapshot());
}

AppState::~AppState()
{
    dispose();
}

AppState* AppState::create(QQmlEngine*, QJSEngine*)
{
    if (!instance) {
        std::optional<Dependencies>& dependencies = sharedDependencies();
        instance = new AppState(dependencies.value_or(Dependencies {}), QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
        // Released among the application's post routines rather than with its
        // children: a preferences store destroyed while the application
        // deletes its children waits for its worker thread for ever.
        qAddPostRoutine([] { delete instance.data(); });
        QMetaObject::invokeMethod(instance, &AppState::boot, Qt::QueuedConnection);
    }
    return instance;
}

void AppState::setSharedDependencies(Dependencies dependencies)
{
    if (!instance)
        sharedDependencies() = std::move(dependencies);
}

std::optional<qint64> AppState::readyPlaylistId() const
{
    if (m_phase != Phase::Ready || !m_active)
        return std::nullopt;
    return m_active->id;
}

bool AppState::listAccountExpired() const
{
    return m_listExpired || (m_account && m_account->expired());
}

AccountView AppState::accountView() const
{
    AccountView view;
    if (!m_account)
        return view;
    view.valid = true;
    view.status = m_account->status;
    if (m_account->expiresAt)
        view.expiresAt = QDateTime::fromMSecsSinceEpoch(*m_account->expiresAt);
    view.maxConnections = m_account->maxConnections.value_or(-1);
    view.activeConnections = m_account->activeConnections.value_or(-1);
    view.trial = m_account->isTrial;
    view.expired = m_account->expired();
    return view;
}

QString AppState::liveSort() const
{
    return m_prefs ? m_prefs->liveSort() : u"default"_s;
}
QString AppState::vodSort() const
{
    return m_prefs ? m_prefs->vodSort() : u"default"_s;
}
QString AppState::subtitleLang() const
{
    return m_prefs ? m_prefs->subtitleLang() : u"auto"_s;
}
QString AppState::audioLang() const
{
    return m_prefs ? m_prefs->audioLang() : u"auto"_s;
}
bool AppState::hasPin() const
{
    return m_prefs && m_prefs->hasPin();
}

// ---- Boot -------------------------------------------------------------------

void AppState::boot()
{
    // The task runs on by itself; runBoot catches everything, so nothing
    // reaches the event loop.
    (void)runBoot();
}

QCoro::Task<> AppState::runBoot()
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    m_phase = Phase::Booting;
    m_fatalMessage.clear();
    notify();
    observe();

    try {
        if (AppConfig::isPlaceholderAddress(m_serviceUrl)) {
            fail(u"Uygulama sunucu adresi olmadan derlenmiş."_s);
            co_return;
        }

        if (!m_prefs) {
            std::shared_ptr<PrefsStore> store = co_await prefsStore();
            if (!self)
                co_return;
            if (!m_prefs) {
                m_prefs = std::make_unique<AppPrefs>(std::move(store));
                m_live.setSortedAz(m_prefs->liveSort() == "az"_L1);
            }
        }

        m_deviceCode = co_await services->store.deviceCode();
        if (!self)
            co_return;
        m_deviceKey = co_await services->store.deviceKey();
        if (!self)
            co_return;
        const std::optional<QString> token = co_await services->store.apiToken();
        if (!self)
            co_return;
        services->api.setToken(token);
        m_lastChannelId = co_await services->store.lastChannelId();
        if (!self)
            co_return;

        // co_await is not allowed in a handler, so the service's refusal is
        // taken out of it first.
        std::optional<ApiException> refused;
        try {
            if (!token) {
                co_await registerDevice();
                if (!self)
                    co_return;
            }
            co_await syncFromServer();
            if (!self)
                co_return;
            m_offline = false;
        } catch (const ApiException& error) {
            refused = error;
        }

        if (refused && refused->status() == 401) {
            // The token is no longer accepted: this device registers anew.
            co_await registerDevice();
            if (!self)
                co_return;
            co_await syncFromServer();
            if (!self)
                co_return;
            m_offline = false;
        } else if (refused && refused->status() == 0) {
            m_offline = true;
            const bool cached = co_await loadOffline();
            if (!self)
                co_return;
            if (!cached) {
                qCWarning(lcBoot).noquote() << u"boot: "_s + refused->text();
                fail(offlineWithoutDevice);
                co_return;
            }
        } else if (refused) {
            throw *refused;
        }

        m_lastSync = m_clock->now();
        decidePhase();
        if (m_phase == Phase::Ready)
            co_await loadCatalog();
    } catch (...) {
        if (!self)
            co_return;
        const std::exception_ptr error = std::current_exception();
        logBootError(error);
        fail(friendlyError(error, bootFallback));
    }
}

QCoro::Task<> AppState::registerDevice()
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    const QString hardwareId = co_await services->store.hardwareId();
    if (!self)
        co_return;
    const RegisterResult registered = co_await services->api.registerDevice(hardwareId, m_osVersion);
    if (!self)
        co_return;
    co_await services->store.setApiToken(registered.token);
    if (!self)
        co_return;
    co_await services->store.setDevice(registered.deviceCode, registered.deviceKey);
    if (!self)
        co_return;
    m_deviceCode = registered.deviceCode;
    m_deviceKey = registered.deviceKey;
}

QCoro::Task<> AppState::syncFromServer()
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    const QJsonObject status = co_await services->api.status();
    if (!self)
        co_return;
    const QString code = requiredDeviceText(status, "device_code"_L1);
    const QString key = requiredDeviceText(status, "device_key"_L1);
    m_deviceCode = code;
    m_deviceKey = key;
    co_await services->store.setDevice(code, key);
    if (!self)
        co_return;
    QList<PlaylistSource> playlists = co_await services->api.playlists();
    if (!self)
        co_return;
    m_playlists = std::move(playlists);
    co_await storePlaylists();
}

QCoro::Task<bool> AppState::loadOffline()
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    if (!m_deviceCode)
        co_return false;
    QList<PlaylistSource> cached = co_await services->store.cachedPlaylists();
    if (!self)
        co_return false;
    m_playlists = std::move(cached);
    co_return true;
}

QCoro::Task<> AppState::storePlaylists()
{
    const std::shared_ptr<Services> services = m_services;
    co_await services->store.cachePlaylists(m_playlists);
}

QCoro::Task<std::shared_ptr<PrefsStore>> AppState::prefsStore()
{
    const QPointer<AppState> self(this);
    if (m_prefsStore)
        co_return m_prefsStore;
    // Two statements: GCC 12 loses the value of co_await inside ?:.
    std::shared_ptr<PrefsStore> store;
    if (m_prefsPath.isEmpty())
        store = co_await PrefsStore::shared();
    else
        store = co_await PrefsStore::open(m_prefsPath);
    if (self && !m_prefsStore)
        m_prefsStore = store;
    co_return store;
}

void AppState::decidePhase()
{
    m_phase = m_playlists.isEmpty() ? Phase::NeedsPlaylist : Phase::Ready;
    notify();
}

void AppState::decidePhaseKeepingPlayback()
{
    if (m_phase == Phase::Ready || m_phase == Phase::NeedsPlaylist)
        decidePhase();
}

void AppState::fail(const QString& message)
{
    m_fatalMessage = message;
    m_phase = Phase::Fatal;
    notify();
}

// ---- Lifecycle and heartbeat ------------------------------------------------

void AppState::observe()
{
    if (m_observing)
        return;
    m_observing = true;
    if (!m_lifecycle)
        m_lifecycle = ApplicationLifecycle::platform();
    if (m_lifecycle) {
        m_lifecycleState = m_lifecycle->state();
        m_lifecycleConnection
            = connect(m_lifecycle, &ApplicationLifecycle::stateChanged, this, &AppState::onLifecycleChange);
    }
    m_heartbeat = m_clock->timer(Clock::Repeat::Periodic, [this] { heartbeatTick(); });
    m_heartbeat->start(HeartbeatInterval);
}

void AppState::heartbeatTick()
{
    if (m_phase == Phase::Ready || m_phase == Phase::NeedsPlaylist)
        startQuietSync();
}

void AppState::onLifecycleChange(Qt::ApplicationState state)
{
    const bool returned = state == Qt::ApplicationActive && m_lifecycleState != Qt::ApplicationActive;
    m_lifecycleState = state;
    if (!returned)
        return;
    decidePhaseKeepingPlayback();
    if (m_phase == Phase::Booting || m_phase == Phase::Fatal)
        return;
    if (m_lastSync && m_clock->now() - *m_lastSync <= ResumeSyncAfter)
        return;
    startQuietSync();
}

void AppState::startQuietSync()
{
    (void)quietSync();
}

QCoro::Task<> AppState::quietSync()
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    try {
        co_await services->api.status();
        if (!self)
            co_return;
        m_lastSync = m_clock->now();
        decidePhaseKeepingPlayback();
    } catch (...) {
        // Background work: the state stays as it was.
    }
}

void AppState::dispose()
{
    m_heartbeat.reset();
    if (m_observing)
        disconnect(m_lifecycleConnection);
    m_observing = false;
}

// ---- Catalogue --------------------------------------------------------------

void AppState::clearCatalog()
{
    m_live.setCatalog(Catalog<Channel>::empty());
}

QCoro::Task<> AppState::loadPrefs(qint64 playlistId, quint64 generation)
{
    const QPointer<AppState> self(this);
    std::shared_ptr<PrefsStore> store = co_await prefsStore();
    // A newer load has taken over: its playlist's lists are the ones to keep.
    if (!self || generation != m_loadGeneration)
        co_return;
    m_live.usePrefs(std::make_unique<LibraryPrefs>(std::move(store), playlistId));
}

QCoro::Task<> AppState::loadCatalog(bool force)
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    if (m_playlists.isEmpty())
        co_return;
    if (!m_active) {
        const std::optional<qint64> storedId = co_await services->store.activePlaylistId();
        if (!self || m_playlists.isEmpty())
            co_return;
        if (!m_active) {
            const auto stored = std::find_if(m_playlists.cbegin(), m_playlists.cend(),
                [&storedId](const PlaylistSource& p) { return storedId && p.id == *storedId; });
            m_active = stored != m_playlists.cend() ? *stored : m_playlists.first();
        }
    }
    if (!force && m_live.channelCount() > 0)
        co_return;

    const quint64 generation = ++m_loadGeneration;
    const PlaylistSource source = *m_active;
    clearCatalog();
    setAccount(std::nullopt);
    m_listExpired = false;
    m_catalogLoading = true;
    m_catalogError.clear();
    notify();

    std::exception_ptr error;
    try {
        co_await loadPrefs(source.id, generation);
        if (!self)
            co_return;
        Catalog<Channel> loaded = co_await services->loader.load(source);
        if (!self || generation != m_loadGeneration)
            co_return;
        m_live.setCatalog(std::move(loaded));
        m_live.resetSelection();
        if (m_live.channelCount() == 0)
            m_catalogError = noLiveChannels;
        startAccount(source, generation, true);
    } catch (...) {
        error = std::current_exception();
    }

    if (error) {
        if (!self || generation != m_loadGeneration)
            co_return;
        qCWarning(lcPlaylist).noquote() << u"catalogue load failed: "_s + errorText(error);
        m_catalogError = friendlyError(error, u"Liste yüklenemedi"_s);
        try {
            std::rethrow_exception(error);
        } catch (const ListExpiredException&) {
            m_listExpired = true;
        } catch (...) {
        }
        startAccount(source, generation, false);
    }

    if (generation == m_loadGeneration) {
        m_catalogLoading = false;
        notify();
    }
}

void AppState::startAccount(PlaylistSource source, quint64 generation, bool keepNone)
{
    (void)fetchAccount(std::move(source), generation, keepNone);
}

// keepNone: an answer of none replaces the account too (after a good load);
// after a failed load only an account that arrived is shown.
QCoro::Task<> AppState::fetchAccount(PlaylistSource source, quint64 generation, bool keepNone)
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    try {
        std::optional<AccountInfo> account = co_await services->loader.account(source);
        if (!self || generation != m_loadGeneration)
            co_return;
        if (!account && !keepNone)
            co_return;
        setAccount(std::move(account));
        notify();
    } catch (...) {
        // The loader gives none instead of failing; nothing else can be done here.
    }
}

void AppState::setAccount(std::optional<AccountInfo> account)
{
    m_account = std::move(account);
    ++m_accountRevision;
}

QCoro::Task<> AppState::selectPlaylist(PlaylistSource source)
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    m_active = source;
    co_await services->store.setActivePlaylistId(source.id);
    if (!self)
        co_return;
    // Seen by the observers with the reset of the catalogue load.
    m_phase = Phase::Ready;
    co_await loadCatalog(true);
}

QCoro::Task<> AppState::addPlaylist(QString name, std::optional<QString> password, SourceType type,
    QString url, std::optional<QString> username)
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    PlaylistSource created = co_await services->api.addPlaylist(
        std::move(name), std::move(password), type, std::move(url), std::move(username));
    if (!self)
        co_return;
    m_playlists.append(created);
    co_await storePlaylists();
    if (!self)
        co_return;
    co_await selectPlaylist(std::move(created));
}

QCoro::Task<> AppState::updatePlaylist(PlaylistSource source, QString name, std::optional<QString> password,
    SourceType type, QString url, std::optional<QString> username)
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    PlaylistSource updated = co_await services->api.updatePlaylist(source.id, source.epgUrl, std::move(name),
        std::move(password), type, std::move(url), std::move(username));
    if (!self)
        co_return;
    for (PlaylistSource& entry : m_playlists)
        if (entry.id == source.id)
            entry = updated;
    co_await storePlaylists();
    if (!self)
        co_return;
    if (m_active && m_active->id == source.id)
        co_await selectPlaylist(std::move(updated));
    else
        notify();
}

QCoro::Task<> AppState::deletePlaylist(PlaylistSource source)
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    co_await services->api.deletePlaylist(source.id);
    if (!self)
        co_return;
    m_playlists.removeIf([&source](const PlaylistSource& entry) { return entry.id == source.id; });
    co_await storePlaylists();
    if (!self)
        co_return;
    if (m_active && m_active->id == source.id) {
        m_active.reset();
        // A load of the deleted playlist that is still running must not
        // bring its catalogue back: it is no longer the newest.
        ++m_loadGeneration;
        clearCatalog();
        setAccount(std::nullopt);
        m_listExpired = false;
        m_catalogLoading = false;
        m_catalogError.clear();
    }
    decidePhase();
    if (m_phase == Phase::Ready && !m_active)
        co_await loadCatalog();
}

void AppState::startRemotePlaylistCheck()
{
    (void)checkRemotePlaylists();
}

QCoro::Task<> AppState::checkRemotePlaylists()
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    if (m_phase != Phase::NeedsPlaylist)
        co_return;
    try {
        QList<PlaylistSource> remote = co_await services->api.playlists();
        if (!self || remote.isEmpty() || m_phase != Phase::NeedsPlaylist)
            co_return;
        m_playlists = std::move(remote);
        co_await storePlaylists();
        if (!self)
            co_return;
        decidePhase();
        if (m_phase == Phase::Ready)
            co_await loadCatalog();
    } catch (...) {
        // Polled again a few seconds later; nothing is shown.
    }
}

// ---- Connection test --------------------------------------------------------

QCoro::Task<ConnectionResult> AppState::testConnection()
{
    const QPointer<AppState> self(this);
    const std::shared_ptr<Services> services = m_services;
    if (!m_active)
        co_return ConnectionResult { .message = u"Seçili liste yok"_s };
    const PlaylistSource source = *m_active;
    const std::chrono::milliseconds limit = m_connectionTestLimit;

    std::exception_ptr error;
    try {
        if (source.type == SourceType::m3u) {
            QCoro::Task<ConnectionResult> probe = probeM3u(QUrl(source.url), limit);
            co_return co_await std::move(probe);
        }
        QElapsedTimer clock;
        clock.start();
        // The loader's client, waiting no longer than the M3U check does, so
        // that the time-out message tells the truth for both kinds.
        const XtreamClient loaderClient = services->loader.xtream(source);
        const XtreamClient client(loaderClient.server(), loaderClient.username(), loaderClient.password(),
            loaderClient.http(), loaderClient.liveExtension(),
            XtreamTimeLimits { .standard = limit, .catalogue = loaderClient.timeLimits().catalogue });
        QCoro::Task<AccountInfo> request = client.account();
        AccountInfo account = co_await std::move(request);
        const qint64 elapsed = clock.elapsed();
        const bool expired = account.expired();
        // Another playlist may have become active meanwhile; its account stays.
        if (self && m_active && m_active->id == source.id) {
            setAccount(std::move(account));
            notify();
        }
        if (expired)
            co_return ConnectionResult { .ms = elapsed, .message = u"Liste hesabının süresi dolmuş"_s };
        co_return ConnectionResult { .ok = true, .ms = elapsed };
    } catch (const TimeoutError&) {
        co_return ConnectionResult { .message = u"Sağlayıcı 15 saniyede yanıt vermedi"_s };
    } catch (...) {
        error = std::current_exception();
    }
    qCWarning(lcPlaylist).noquote() << u"connection test failed: "_s + errorText(error);
    co_return ConnectionResult { .message = friendlyError(error, u"Sağlayıcıya ulaşılamadı"_s) };
}

// ---- Live catalogue ---------------------------------------------------------

void AppState::selectCategory(const QString& id)
{
    m_live.selectCategory(id);
    notify();
}

void AppState::rememberChannel(const QString& channelId)
{
    m_lastChannelId = channelId;
    (void)[](std::shared_ptr<Services> services, QString id)->QCoro::Task<>
    {
        try {
            co_await services->store.setLastChannelId(std::move(id));
        } catch (...) {
        }
    }
    (m_services, channelId);
    m_live.rememberChannel(channelId);
}

bool AppState::toggleFavorite(const QString& channelId)
{
    const bool favorite = m_live.toggleFavorite(channelId);
    notify();
    return favorite;
}

void AppState::clearRecentChannels()
{
    m_live.clearRecentChannels();
    notify();
}

void AppState::removeRecentChannel(const QString& channelId)
{
    m_live.removeRecentChannel(channelId);
    notify();
}

void AppState::removeRecentCategory(const QString& categoryId)
{
    m_live.removeRecentCategory(categoryId);
    notify();
}

void AppState::setCategoryHidden(const QString& categoryId, bool hidden)
{
    m_live.setCategoryHidden(categoryId, hidden);
    notify();
}

void AppState::setCategoriesHidden(const QStringList& categoryIds, bool hidden)
{
    m_live.setCategoriesHidden(categoryIds, hidden);
    notify();
}

void AppState::setShowAdult(bool show)
{
    m_live.setShowAdult(show);
    notify();
}

QCoro::Task<QList<EpgEntry>> AppState::epgFor(Channel channel)
{
    if (!m_active)
        co_return QList<EpgEntry> {};
    const std::shared_ptr<Services> services = m_services;
    // The channel's texts belong to this catalogue; keep it for the request.
    const Catalog<Channel> owner = m_live.catalog();
    co_return co_await services->loader.epgFor(*m_active, channel);
}

QCoro::Task<bool> AppState::storeGlobalPref(QCoro::Task<> (AppPrefs::*setter)(const QString&), QString value)
{
    const QPointer<AppState> self(this);
    if (!m_prefs)
        co_return false;
    AppPrefs& prefs = *m_prefs;
    QCoro::Task<> write = (prefs.*setter)(value);
    co_await std::move(write);
    co_return !self.isNull();
}

QCoro::Task<> AppState::setLiveSort(QString value)
{
    const bool az = value == "az"_L1;
    QCoro::Task<bool> store = storeGlobalPref(&AppPrefs::setLiveSort, std::move(value));
    if (!co_await std::move(store))
        co_return;
    m_live.setSortedAz(az);
    notify();
}

QCoro::Task<> AppState::setVodSort(QString value)
{
    QCoro::Task<bool> store = storeGlobalPref(&AppPrefs::setVodSort, std::move(value));
    if (co_await std::move(store))
        notify();
}

QCoro::Task<> AppState::setSubtitleLang(QString value)
{
    QCoro::Task<bool> store = storeGlobalPref(&AppPrefs::setSubtitleLang, std::move(value));
    if (co_await std::move(store))
        notify();
}

QCoro::Task<> AppState::setAudioLang(QString value)
{
    QCoro::Task<bool> store = storeGlobalPref(&AppPrefs::setAudioLang, std::move(value));
    if (co_await std::move(store))
        notify();
}

QCoro::Task<bool> AppState::checkPin(QString pin)
{
    if (!m_prefs)
        co_return false;
    co_return co_await m_prefs->checkPin(std::move(pin));
}

QCoro::Task<> AppState::setPin(std::optional<QString> pin)
{
    const QPointer<AppState> self(this);
    if (!m_prefs)
        co_return;
    co_await m_prefs->setPin(pin);
    if (self)
        notify();
}

// ---- Notification -----------------------------------------------------------

AppState::Seen AppState::snapshot() const
{
    return Seen {
        .phase = m_phase,
        .fatalMessage = m_fatalMessage,
        .offline = m_offline,
        .deviceCode = m_deviceCode,
        .deviceKey = m_deviceKey,
        .playlists = m_playlists,
        .active = m_active,
        .catalogLoading = m_catalogLoading,
        .catalogError = m_catalogError,
        .listExpired = m_listExpired,
        .listAccountExpired = listAccountExpired(),
        .accountRevision = m_accountRevision,
        .liveRevision = m_live.revision(),
        .lastChannelId = m_lastChannelId,
        .liveSort = liveSort(),
        .vodSort = vodSort(),
        .subtitleLang = subtitleLang(),
        .audioLang = audioLang(),
        .hasPin = hasPin(),
    };
}

// Every field is already current when the first signal goes out, so an
// observer of one reads the others updated; the phase comes last, because the
// gate rebuilds on it.
void AppState::notify()
{
    Seen now = snapshot();
    Seen& was = *m_seen;
    bool any = false;
    const auto tell = [&any](bool differs, auto signal) {
        if (differs) {
            any = true;
            signal();
        }
    };
    const Seen before = std::exchange(was, std::move(now));
    const Seen& after = was;

    const bool playlistsDiffer = before.playlists != after.playlists;
    const bool activeDiffers = before.active != after.active;
    if (playlistsDiffer || activeDiffers)
        m_playlistModel->update(m_playlists, m_active ? std::optional<qint64>(m_active->id) : std::nullopt);
    any = playlistsDiffer;

    tell(before.fatalMessage != after.fatalMessage, [this] { Q_EMIT fatalMessageChanged(); });
    tell(before.offline != after.offline, [this] { Q_EMIT offlineChanged(); });
    tell(before.deviceCode != after.deviceCode || before.deviceKey != after.deviceKey,
        [this] { Q_EMIT deviceChanged(); });
    tell(activeDiffers, [this] { Q_EMIT activeChanged(); });
    tell(before.catalogLoading != after.catalogLoading || before.catalogError != after.catalogError
            || before.listExpired != after.listExpired
            || before.listAccountExpired != after.listAccountExpired,
        [this] { Q_EMIT catalogStatusChanged(); });
    tell(before.accountRevision != after.accountRevision, [this] { Q_EMIT accountChanged(); });
    tell(before.liveRevision != after.liveRevision || before.lastChannelId != after.lastChannelId,
        [this] { Q_EMIT liveChanged(); });
    tell(before.liveSort != after.liveSort || before.vodSort != after.vodSort
            || before.subtitleLang != after.subtitleLang || before.audioLang != after.audioLang
            || before.hasPin != after.hasPin,
        [this] { Q_EMIT prefsChanged(); });
    tell(before.phase != after.phase, [this] { Q_EMIT phaseChanged(); });
    if (any)
        Q_EMIT changed();
}

} // namespace orvia
