/*
 * Ties the device session, the playlists and the catalogue session together for the screens: the
 * three share one set of services, and their signals are passed on as the state's own. Boot opens
 * the preferences, reads the stored identity, asks the service for the playlists (or restores the
 * local copy), settles the phase and then loads the catalogue. Screens follow the phase, which
 * becomes Ready or NeedsPlaylist once settled and Fatal when boot fails. Related changes are
 * batched in one shared notifier. Coroutines that touch members after a co_await first check a
 * QPointer, since the state may have been deleted while they waited.
 */
#include "state/app_state.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/app_prefs.h"
#include "services/detached.h"
#include "services/prefs_store.h"
#include "state/app_services.h"
#include "state/catalog_session.h"
#include "state/device_playlists.h"
#include "state/device_session.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QSysInfo>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

// Turns null by itself when the state is deleted, so create() and the post routine meet a null
// pointer rather than a dangling one.
QPointer<AppState> instance;

// Holds what setSharedDependencies() leaves for create(). While it is empty, create() falls back
// to default dependencies.
std::optional<AppState::Dependencies>& sharedDependencies()
{
    static std::optional<AppState::Dependencies> dependencies;
    return dependencies;
}

const QString bootFallback = u"Uygulama başlatılamadı. Tekrar dene."_s;
// Shown when the service gave no playlists and the device was not registered before, so boot does
// not try the stored copy.
const QString offlineWithoutDevice
    = u"İnternet bağlantısı yok ve bu cihazda kayıtlı bilgi bulunmuyor. Bağlantını kontrol edip tekrar dene."_s;

std::shared_ptr<AppServices> makeServices(const AppState::Dependencies& dependencies)
{
    return std::make_shared<AppServices>(AppServices::Settings {
        .serviceUrl = dependencies.serviceUrl,
        .serviceTimeLimit = dependencies.serviceTimeLimit,
        .secureBackend = dependencies.secureBackend,
    });
}

} // namespace

AppState::AppState(QObject* parent)
    : AppState(Dependencies {}, parent)
{
}

// The dependencies are copied into the members rather than moved, because makeServices() below
// reads the service address again.
AppState::AppState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_serviceUrl(dependencies.serviceUrl)
    , m_prefsPath(dependencies.prefsPath)
    , m_notifier([this] { Q_EMIT changed(); })
{
    m_services = makeServices(dependencies);
    const std::shared_ptr<AppServices>& services = m_services;
    // Callers may leave out the clock and the OS version; the system's own are used then. The
    // isSettled callback lets the session ask for the phase without knowing this class.
    m_session = std::make_unique<DeviceSession>(services, m_notifier,
        DeviceSession::Settings {
            .clock = dependencies.clock ? dependencies.clock : Clock::system(),
            .lifecycle = dependencies.lifecycle,
            .osVersion
            = dependencies.osVersion.isEmpty() ? QSysInfo::productVersion() : dependencies.osVersion,
            .isSettled = [this] { return isSettled(); },
        });
    m_playlists = std::make_unique<DevicePlaylists>(services, m_notifier);
    // The preferences are given as a callback because opening the store is asynchronous. Going
    // through prefsStore() lets the catalogue session use the store that boot keeps in
    // m_prefsStore.
    m_catalog = std::make_unique<CatalogSession>(services, m_notifier,
        CatalogSession::Settings {
            .prefs = [this] { return prefsStore(); },
            .connectionTestLimit = dependencies.connectionTestTimeLimit,
        });
    // Takes the address of the session's live catalogue, so it has to be created after m_catalog.
    m_shownChannels = std::make_unique<ChannelListModel>(&m_catalog->live());
    connectParts();
}

AppState::~AppState()
{
    // Called in the destructor body, while the session, the playlists and the catalogue still
    // exist; members are destroyed only after it.
    dispose();
}

// Most connections only pass a part's signal on. The return to the foreground and a confirmed
// status instead recompute the phase, which has no effect during boot or after a failure.
void AppState::connectParts()
{
    connect(m_session.get(), &DeviceSession::deviceChanged, this, &AppState::deviceChanged);
    connect(m_session.get(), &DeviceSession::offlineChanged, this, &AppState::offlineChanged);
    connect(m_session.get(), &DeviceSession::returnedToForeground, this, &AppState::recomputeSettledPhase);
    connect(m_session.get(), &DeviceSession::statusConfirmed, this, &AppState::recomputeSettledPhase);
    connect(m_playlists.get(), &DevicePlaylists::activeChanged, this, &AppState::activeChanged);
    connect(m_catalog.get(), &CatalogSession::statusChanged, this, &AppState::catalogStatusChanged);
    connect(m_catalog.get(), &CatalogSession::accountChanged, this, &AppState::accountChanged);
    // The model first, so that whoever hears liveChanged finds it current.
    connect(m_catalog.get(), &CatalogSession::liveChanged, this,
        [this] { m_shownChannels->setChannels(live().visibleChannels()); });
    // Has to stay below the lambda above: Qt calls the slots of one signal in the order in which
    // they were connected.
    connect(m_catalog.get(), &CatalogSession::liveChanged, this, &AppState::liveChanged);
}

// Gives QML the one shared instance: the first call builds it and schedules its boot, later calls
// return the same object.
AppState* AppState::create(QQmlEngine*, QJSEngine*)
{
    if (!instance) {
        std::optional<Dependencies>& dependencies = sharedDependencies();
        instance = new AppState(dependencies.value_or(Dependencies {}), QCoreApplication::instance());
        // Without this the QML engine could take ownership and delete the object, although C++
        // code still holds and releases it.
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
        // Released among the application's post routines rather than with its
        // children: a preferences store destroyed while the application
        // deletes its children waits for its worker thread for ever.
        qAddPostRoutine([] { delete instance.data(); });
        // Queued, so boot starts from the event loop after create() has returned, when the caller
        // already has the object.
        QMetaObject::invokeMethod(instance, &AppState::boot, Qt::QueuedConnection);
    }
    return instance;
}

// Takes effect only before the first create(); once the instance exists the new dependencies are
// dropped silently.
void AppState::setSharedDependencies(Dependencies dependencies)
{
    if (!instance)
        sharedDependencies() = std::move(dependencies);
}

// ---- What the screens read ----------------------------------------------------

bool AppState::offline() const
{
    return m_session->offline();
}
// A missing code is given as an empty string, as is a missing key below.
QString AppState::deviceCode() const
{
    return m_session->deviceCode().value_or(QString());
}
QString AppState::deviceKey() const
{
    return m_session->deviceKey().value_or(QString());
}
const QList<PlaylistSource>& AppState::playlists() const
{
    return m_playlists->list();
}
std::optional<PlaylistSource> AppState::playlist(qint64 id) const
{
    return m_playlists->find(id);
}
PlaylistListModel* AppState::playlistModel() const
{
    return m_playlists->model();
}
const std::optional<PlaylistSource>& AppState::active() const
{
    return m_playlists->active();
}
bool AppState::catalogLoading() const
{
    return m_catalog->loading();
}
const QString& AppState::catalogError() const
{
    return m_catalog->error();
}
bool AppState::listExpired() const
{
    return m_catalog->listExpired();
}
bool AppState::listAccountExpired() const
{
    return m_catalog->listAccountExpired();
}
const std::optional<AccountInfo>& AppState::account() const
{
    return m_catalog->account();
}
std::optional<Clock::TimePoint> AppState::lastSync() const
{
    return m_session->lastSync();
}
quint64 AppState::loadGeneration() const
{
    return m_catalog->generation();
}
bool AppState::observing() const
{
    return m_session->observing();
}
const std::optional<QString>& AppState::lastChannelId() const
{
    return m_catalog->lastChannelId();
}
const LiveCatalog& AppState::live() const
{
    return m_catalog->live();
}

// Uses the aliasing constructor of shared_ptr: the result points at the loader but shares
// ownership of the whole AppServices. Whoever holds it thereby keeps the loader's HTTP manager
// alive too, even after the state is gone.
std::shared_ptr<const CatalogLoader> AppState::loader() const
{
    return std::shared_ptr<const CatalogLoader>(m_services, &m_services->loader);
}

// Both tests are needed. The phase can be Ready while no playlist is active, for example in boot
// between decidePhase() and the choice made in loadCatalog().
std::optional<qint64> AppState::readyPlaylistId() const
{
    if (m_phase != Phase::Ready || !active())
        return std::nullopt;
    return active()->id;
}

AccountView AppState::accountView() const
{
    AccountView view;
    const std::optional<AccountInfo>& info = account();
    if (!info)
        return view;
    view.valid = true;
    view.status = info->status;
    if (info->expiresAt)
        view.expiresAt = QDateTime::fromMSecsSinceEpoch(*info->expiresAt);
    // -1 marks a count the provider did not give, which keeps it apart from a real 0. With a limit
    // of 2 and no active count, the view holds 2 and -1.
    view.maxConnections = info->maxConnections.value_or(-1);
    view.activeConnections = info->activeConnections.value_or(-1);
    view.trial = info->isTrial;
    view.expired = info->expired();
    return view;
}

// The preferences are missing until boot has opened their store; until then the getters here
// answer with fixed defaults, and hasPin() with false.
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

// ---- Phase ------------------------------------------------------------------

void AppState::setPhase(Phase phase)
{
    // Last: the gate rebuilds on it and reads everything else.
    m_notifier.assign(m_phase, phase, this, &AppState::phaseChanged, ChangeNotifier::Order::Last);
}

void AppState::setFatalMessage(QString message)
{
    m_notifier.assign(m_fatalMessage, std::move(message), this, &AppState::fatalMessageChanged);
}

// True once boot has come to a decision about the playlists; false while booting and after a fatal
// error.
bool AppState::isSettled() const
{
    return m_phase == Phase::Ready || m_phase == Phase::NeedsPlaylist;
}

// Looks only at whether the list is empty, not at whether a playlist is active. It sets the phase
// from any earlier one, so callers outside boot that may run at any time use
// recomputeSettledPhase() instead.
void AppState::decidePhase()
{
    setPhase(m_playlists->isEmpty() ? Phase::NeedsPlaylist : Phase::Ready);
}

// Without the test, a return to the foreground could end Booting early or replace the Fatal
// screen.
void AppState::recomputeSettledPhase()
{
    if (isSettled())
        decidePhase();
}

// The batch makes the message and the phase arrive together, so the Fatal screen does not appear
// with an earlier message.
void AppState::fail(const QString& message)
{
    const auto batch = m_notifier.batch();
    setFatalMessage(message);
    setPhase(Phase::Fatal);
}

// ---- Boot -------------------------------------------------------------------

void AppState::boot()
{
    startDetached(this, runBoot(), lcBoot, u"boot"_s);
}

// Can run again after a failure: preferences opened by an earlier run are kept, the rest is
// repeated. Failures end in fail() and do not leave the coroutine as exceptions.
QCoro::Task<> AppState::runBoot()
{
    const QPointer<AppState> self(this);
    {
        // The inner scope closes the batch before the first co_await; otherwise it would stay open
        // while the coroutine is suspended, holding announcements back.
        const auto batch = m_notifier.batch();
        setPhase(Phase::Booting);
        setFatalMessage(QString());
    }
    m_session->observe();

    try {
        if (AppConfig::isPlaceholderAddress(m_serviceUrl)) {
            fail(u"Uygulama sunucu adresi olmadan derlenmiş."_s);
            co_return;
        }

        if (!m_prefs) {
            std::shared_ptr<PrefsStore> store = co_await prefsStore();
            if (!self)
                co_return;
            // Tested again because another run may have filled m_prefs during the wait. Replacing
            // it would destroy an object that a suspended coroutine may still be using.
            if (!m_prefs) {
                m_prefs = std::make_unique<AppPrefs>(std::move(store));
                // The stored order is applied before a catalogue is loaded. Later changes come
                // through setLiveSort().
                m_catalog->live().setSortedAz(m_prefs->liveSort() == "az"_L1);
            }
        }

        const std::optional<QString> lastChannel = co_await m_session->readStoredIdentity();
        if (!self)
            co_return;
        m_catalog->setLastChannelId(lastChannel);

        std::optional<QList<PlaylistSource>> remote = co_await m_session->synchronise();
        if (!self)
            co_return;
        // An empty list and no list differ here: an empty one is adopted and leads to
        // NeedsPlaylist, while none falls back to the stored copy, or fails for a device that was
        // not registered before.
        if (remote) {
            co_await m_playlists->adopt(std::move(*remote));
        } else {
            if (!m_session->registeredBefore()) {
                fail(offlineWithoutDevice);
                co_return;
            }
            co_await m_playlists->restoreCopy();
        }
        if (!self)
            co_return;
        // Done before the phase is decided, so that an active playlist missing from the new list
        // is already cleared, and loadCatalog() below chooses another.
        followActiveIntoList();

        m_session->markSynced();
        // Ready is set before the catalogue is loaded, so the screens can already appear while
        // loading goes on.
        decidePhase();
        if (m_phase == Phase::Ready)
            co_await loadCatalog();
    } catch (...) {
        if (!self)
            co_return;
        const std::exception_ptr error = std::current_exception();
        // The log gets the error's own text; the user sees the friendly one, with bootFallback
        // handed over as the general message.
        qCWarning(lcBoot).noquote() << u"boot: "_s + errorText(error);
        fail(friendlyError(error, bootFallback));
    }
}

QCoro::Task<std::shared_ptr<PrefsStore>> AppState::prefsStore()
{
    const QPointer<AppState> self(this);
    // A copy: GCC 12 moves a member named in co_return, which left the
    // member empty and made the next caller open a second store.
    if (m_prefsStore)
        co_return std::shared_ptr<PrefsStore>(m_prefsStore);
    // Two statements: GCC 12 loses the value of co_await inside ?:.
    std::shared_ptr<PrefsStore> store;
    if (m_prefsPath.isEmpty())
        store = co_await PrefsStore::shared();
    else
        store = co_await PrefsStore::open(m_prefsPath);
    // Keeps the store that was opened first. The state may be gone by now; the caller still
    // receives its store.
    if (self && !m_prefsStore)
        m_prefsStore = store;
    co_return store;
}

void AppState::onLifecycleChange(Qt::ApplicationState state)
{
    m_session->onLifecycleChange(state);
}

void AppState::dispose()
{
    m_session->dispose();
}

// ---- Catalogue and playlists --------------------------------------------------

// A new list from the service (a later boot, say) may no longer hold the
// active playlist, or hold a new version of it: the active one follows, and
// the catalogue of a playlist that is gone goes with it.
void AppState::followActiveIntoList()
{
    if (!active())
        return;
    const std::optional<PlaylistSource> current = m_playlists->find(active()->id);
    // One batch, so that observers do not see the cleared playlist together with its old
    // catalogue.
    const auto batch = m_notifier.batch();
    if (!current) {
        m_playlists->clearActive();
        m_catalog->clear();
    } else if (*current != *active()) {
        m_playlists->makeActive(*current);
    }
}

QCoro::Task<> AppState::loadCatalog()
{
    return loadCatalog(false);
}

QCoro::Task<> AppState::reloadCatalog()
{
    return loadCatalog(true);
}

void AppState::retryCatalog()
{
    startDetached(this, reloadCatalog(), lcPlaylist, QStringLiteral("reloading the catalogue"));
}

// With evenWhenLoaded false, one channel or more counts as loaded and nothing is fetched; a
// catalogue with 0 channels is fetched again.
QCoro::Task<> AppState::loadCatalog(bool evenWhenLoaded)
{
    const QPointer<AppState> self(this);
    if (m_playlists->isEmpty())
        co_return;
    co_await m_playlists->chooseActive();
    // Choosing may end without an active playlist, and the state may have gone meanwhile; active()
    // must hold a value before it is dereferenced below.
    if (!self || !active())
        co_return;
    if (!evenWhenLoaded && channelCount() > 0)
        co_return;
    co_await m_catalog->load(*active());
}

QCoro::Task<> AppState::selectPlaylist(PlaylistSource source)
{
    const QPointer<AppState> self(this);
    // Stored before anything changes in memory: if writing throws, the active playlist, the phase
    // and the catalogue stay as they were. addPlaylist() relies on this.
    co_await m_playlists->storeActiveId(source);
    if (!self)
        co_return;
    // The new active playlist, the phase and the reset of the load reach the
    // observers together.
    std::optional<QCoro::Task<>> load;
    {
        const auto batch = m_notifier.batch();
        m_playlists->makeActive(std::move(source));
        setPhase(Phase::Ready);
        // A QCoro task starts running at once, up to its first suspension, so the beginning of the
        // reload falls inside the batch. The optional carries the task out of the scope, and it is
        // awaited after the batch has closed.
        load.emplace(reloadCatalog());
    }
    co_await std::move(*load);
}

QCoro::Task<> AppState::addPlaylist(QString name, std::optional<QString> password, SourceType type,
    QString url, std::optional<QString> username)
{
    const QPointer<AppState> self(this);
    // Stands outside the try block, so a failure to create the playlist reaches the caller; only a
    // StorageError from selecting it is absorbed below.
    PlaylistSource created = co_await m_playlists->create(
        std::move(name), std::move(password), type, std::move(url), std::move(username));
    if (!self)
        co_return;
    try {
        co_await selectPlaylist(std::move(created));
    } catch (const StorageError& error) {
        // The service holds the new playlist and the list shows it; failing
        // here would invite a second add. Choosing it again from the list
        // tells the user what went wrong.
        qCWarning(lcPlaylist).noquote() << u"new playlist not made active: "_s + error.text();
        // The list is no longer empty, so a state in NeedsPlaylist moves to Ready although the new
        // playlist was not made active.
        if (self)
            recomputeSettledPhase();
    }
}

QCoro::Task<> AppState::updatePlaylist(PlaylistSource source, QString name, std::optional<QString> password,
    SourceType type, QString url, std::optional<QString> username)
{
    const QPointer<AppState> self(this);
    PlaylistSource updated = co_await m_playlists->update(
        source, std::move(name), std::move(password), type, std::move(url), std::move(username));
    if (!self)
        co_return;
    // Asked after the wait, since another playlist may have become active meanwhile. Changes to an
    // inactive playlist need no reload.
    if (m_playlists->isActive(updated.id))
        co_await selectPlaylist(std::move(updated));
}

QCoro::Task<> AppState::deletePlaylist(PlaylistSource source)
{
    const QPointer<AppState> self(this);
    // Read before the removal, which may itself clear the active playlist.
    const bool wasActive = m_playlists->isActive(source.id);
    co_await m_playlists->remove(source, [this, wasActive] {
        if (wasActive)
            m_catalog->clear();
        decidePhase();
    });
    if (!self)
        co_return;
    // With two playlists, deleting the active one leaves Ready without an active playlist, so
    // loadCatalog() chooses the other. Deleting the only one gives NeedsPlaylist, and nothing is
    // loaded.
    if (m_phase == Phase::Ready && !active())
        co_await loadCatalog();
}

QCoro::Task<> AppState::checkRemotePlaylists()
{
    const QPointer<AppState> self(this);
    if (m_phase != Phase::NeedsPlaylist)
        co_return;
    std::optional<QList<PlaylistSource>> remote = co_await m_playlists->fetchRemote();
    // The phase is tested a second time because the user may have added a playlist during the
    // request; the answer is then dropped, as is an empty one.
    if (!self || !remote || remote->isEmpty() || m_phase != Phase::NeedsPlaylist)
        co_return;
    try {
        co_await m_playlists->mergeRemote(std::move(*remote));
        if (!self)
            co_return;
        decidePhase();
        if (m_phase == Phase::Ready)
            co_await loadCatalog();
    } catch (...) {
        // Asked again a few seconds later; nothing is shown.
        qCWarning(lcPlaylist).noquote()
            << u"remote playlists not taken: "_s + errorText(std::current_exception());
    }
}

QCoro::Task<ConnectionResult> AppState::testConnection()
{
    // Having no active playlist is reported as a result with a message, not as an exception.
    if (!active())
        co_return ConnectionResult { .message = u"Seçili liste yok"_s };
    co_return co_await m_catalog->testConnection(*active());
}

// ---- Live catalogue ---------------------------------------------------------

void AppState::selectCategory(const QString& id)
{
    m_catalog->live().selectCategory(id);
}

void AppState::rememberChannel(const QString& channelId)
{
    m_catalog->rememberChannel(channelId);
}

bool AppState::toggleFavorite(const QString& channelId)
{
    return m_catalog->live().toggleFavorite(channelId);
}

void AppState::clearRecentChannels()
{
    m_catalog->live().clearRecentChannels();
}

void AppState::removeRecentChannel(const QString& channelId)
{
    m_catalog->live().removeRecentChannel(channelId);
}

void AppState::removeRecentCategory(const QString& categoryId)
{
    m_catalog->live().removeRecentCategory(categoryId);
}

void AppState::setCategoryHidden(const QString& categoryId, bool hidden)
{
    m_catalog->live().setCategoryHidden(categoryId, hidden);
}

void AppState::setCategoriesHidden(const QStringList& categoryIds, bool hidden)
{
    m_catalog->live().setCategoriesHidden(categoryIds, hidden);
}

void AppState::setShowAdult(bool show)
{
    m_catalog->live().setShowAdult(show);
}

// The channel is taken by value, so it lives in the coroutine and does not depend on the caller's
// object while the request runs.
QCoro::Task<QList<EpgEntry>> AppState::epgFor(Channel channel)
{
    if (!active())
        co_return QList<EpgEntry> {};
    co_return co_await m_catalog->epgFor(*active(), std::move(channel));
}

// ---- Global preferences -------------------------------------------------------

void AppState::announcePrefs()
{
    m_notifier.announce(this, &AppState::prefsChanged);
}

// The write fails as a whole: AppPrefs puts the earlier value back, so
// nothing new is in force and nothing is announced.
QCoro::Task<> AppState::storeGlobalPref(GlobalSetter setter, QString value)
{
    const QPointer<AppState> self(this);
    // Before boot has opened the preferences the value is dropped: nothing is written and nothing
    // is announced.
    if (!m_prefs)
        co_return;
    AppPrefs& prefs = *m_prefs;
    QCoro::Task<> write = (prefs.*setter)(value);
    co_await std::move(write);
    if (self)
        announcePrefs();
}

QCoro::Task<> AppState::setLiveSort(QString value)
{
    const QPointer<AppState> self(this);
    // Read before the value is moved away in the next statement. Only "az" sorts by name; any
    // other value gives false.
    const bool az = value == "az"_L1;
    co_await storeGlobalPref(&AppPrefs::setLiveSort, std::move(value));
    // Reached only when the write did not throw, so the shown order does not run ahead of the
    // stored one. Without preferences nothing was stored, and the order stays.
    if (self && m_prefs)
        m_catalog->live().setSortedAz(az);
}

QCoro::Task<> AppState::setVodSort(QString value)
{
    co_await storeGlobalPref(&AppPrefs::setVodSort, std::move(value));
}

QCoro::Task<> AppState::setSubtitleLang(QString value)
{
    co_await storeGlobalPref(&AppPrefs::setSubtitleLang, std::move(value));
}

QCoro::Task<> AppState::setAudioLang(QString value)
{
    co_await storeGlobalPref(&AppPrefs::setAudioLang, std::move(value));
}

QCoro::Task<bool> AppState::checkPin(QString pin)
{
    // No PIN is accepted until the preferences are open.
    if (!m_prefs)
        co_return false;
    co_return co_await m_prefs->checkPin(std::move(pin));
}

QCoro::Task<> AppState::setPin(std::optional<QString> pin)
{
    const QPointer<AppState> self(this);
    if (!m_prefs)
        co_return;
    // If the write throws, the announcement below is skipped and the exception reaches the caller.
    co_await m_prefs->setPin(pin);
    if (self)
        announcePrefs();
}

} // namespace orvia
