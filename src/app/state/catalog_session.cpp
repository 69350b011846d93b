/*
 * Runs a catalogue load as a chain of suspensions: preferences, download, indexing on a worker,
 * then a detached account request. A load takes a new number from m_generation and, after each
 * co_await, compares it and a QPointer to the session before touching members. clear() raises the
 * same number, so forgetting the playlist also retires a load that is still running. Setters write
 * the fields through the shared notifier, and a batch groups the writes of one step. Coroutines
 * that use the services hold them by a local shared pointer, so a request can outlast the session.
 */
#include "state/catalog_session.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/detached.h"
#include "services/library_prefs.h"
#include "services/prefs_store.h"
#include "services/worker.h"
#include "state/app_services.h"
#include "state/change_notifier.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

const QString noLiveChannels = u"Bu listede canlı kanal bulunamadı."_s;

// "15" for 15 s, "1,5" for 1.5 s: the limit as a Turkish reader writes it.
QString secondsText(std::chrono::milliseconds limit)
{
    const qint64 ms = limit.count();
    if (ms % 1000 == 0)
        return QString::number(ms / 1000);
    // One decimal is kept, so 12340 ms reads "12,3".
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(double(ms) / 1000.0, 'f', 1);
}

bool isListExpired(const std::exception_ptr& error)
{
    // Rethrowing is how the type behind an exception_ptr is reached. The pointer must not be null;
    // failLoad() passes one taken from a handler.
    try {
        std::rethrow_exception(error);
    } catch (const ListExpiredException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

CatalogSession::CatalogSession(
    std::shared_ptr<AppServices> services, ChangeNotifier& notifier, Settings settings)
    : m_services(std::move(services))
    , m_notifier(notifier)
    , m_settings(std::move(settings))
{
    connect(&m_live, &LiveCatalog::changed, this,
        [this] { m_notifier.announce(this, &CatalogSession::liveChanged); });
}

CatalogSession::~CatalogSession()
{
    // A suspended load holds its own reference to the cancel object, so the abort still reaches
    // it; on resuming it finds its QPointer null and stops.
    abandonLoad();
}

void CatalogSession::abandonLoad()
{
    // The member is emptied before cancel() runs, so a second call finds null and does nothing.
    if (const std::shared_ptr<LoadCancel> cancel = std::exchange(m_loadCancel, nullptr))
        cancel->cancel();
}

bool CatalogSession::listAccountExpired() const
{
    return m_listExpired || (m_account && m_account->expired());
}

void CatalogSession::setLoading(bool loading)
{
    m_notifier.assign(m_loading, loading, this, &CatalogSession::statusChanged);
}

void CatalogSession::setError(QString error)
{
    m_notifier.assign(m_error, std::move(error), this, &CatalogSession::statusChanged);
}

void CatalogSession::setListExpired(bool expired)
{
    if (m_notifier.assign(m_listExpired, expired, this, &CatalogSession::statusChanged))
        followAccountExpiry();
}

void CatalogSession::setAccount(std::optional<AccountInfo> account)
{
    m_account = std::move(account);
    // Stored and announced without a comparison, so an equal account is announced too. The expiry
    // flag follows last because it is computed from m_account.
    m_notifier.announce(this, &CatalogSession::accountChanged);
    followAccountExpiry();
}

void CatalogSession::followAccountExpiry()
{
    // The combined value is what counts: when the list is already marked expired and an expired
    // account arrives, it stays true and this flag announces nothing.
    m_notifier.assign(m_accountExpired, listAccountExpired(), this, &CatalogSession::statusChanged);
}

void CatalogSession::setLastChannelId(std::optional<QString> id)
{
    m_notifier.assign(m_lastChannelId, std::move(id), this, &CatalogSession::liveChanged);
}

void CatalogSession::rememberChannel(const QString& channelId)
{
    const auto batch = m_notifier.batch();
    setLastChannelId(channelId);
    // The write is not waited for: m_lastChannelId already holds the new id and is not taken back
    // if the write fails.
    startDetached(this, m_services->store.setLastChannelId(channelId), lcPlaylist, u"last channel write"_s);
    m_live.rememberChannel(channelId);
}

// ---- Loads ------------------------------------------------------------------

void CatalogSession::beginLoad(const PlaylistSource& source)
{
    const auto batch = m_notifier.batch();
    // Set before any answer arrives, so a connection test that ends during the load is already
    // compared with the new playlist.
    m_source = source;
    setLoading(true);
    m_live.setCatalog(Catalog<Channel>::empty());
    // setAccount() announces on every call; the test avoids an accountChanged when there was no
    // account to drop.
    if (m_account)
        setAccount(std::nullopt);
    setListExpired(false);
    setError(QString());
}

void CatalogSession::finishLoad(std::unique_ptr<Library<Channel>> library)
{
    const auto batch = m_notifier.batch();
    m_live.setLibrary(std::move(library));
    m_live.resetSelection();
    // A list without channels still counts as a finished load: the library stays in place, only
    // the message is set, and load() goes on to the account check as after any success.
    if (m_live.channelCount() == 0)
        setError(noLiveChannels);
    setLoading(false);
}

void CatalogSession::failLoad(const std::exception_ptr& error)
{
    qCWarning(lcPlaylist).noquote() << u"catalogue load failed: "_s + errorText(error);
    const auto batch = m_notifier.batch();
    setError(friendlyError(error, u"Liste yüklenemedi"_s));
    // beginLoad() cleared the flag, so a failure of any other type leaves it false.
    if (isListExpired(error))
        setListExpired(true);
    setLoading(false);
}

QCoro::Task<> CatalogSession::load(PlaylistSource source)
{
    const QPointer<CatalogSession> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    // Raised before the old load is cancelled: should that load resume with an error because of
    // the abort, it already finds itself outdated and reports nothing.
    const quint64 generation = ++m_generation;
    abandonLoad();
    m_loadCancel = LoadCancel::make();
    const std::shared_ptr<LoadCancel> cancel = m_loadCancel;
    beginLoad(source);

    std::exception_ptr error;
    try {
        // Comes before the download so that the live catalogue has this playlist's preferences
        // when finishLoad() hands it the library. An outdated loadPrefs() returns normally, hence
        // the check after it.
        co_await loadPrefs(source.id, generation);
        if (!self || !isNewest(generation))
            co_return;
        Catalog<Channel> loaded = co_await services->loader.load(source, cancel);
        if (!self || !isNewest(generation))
            co_return;
        // Indexing a few hundred thousand channels takes a while: not on this thread.
        auto indexed = onWorker([catalog = std::move(loaded)]() mutable {
            // The job owns the catalogue and touches no member, so it may finish after the session
            // is gone.
            return std::make_unique<Library<Channel>>(std::move(catalog));
        });
        std::unique_ptr<Library<Channel>> library = co_await std::move(indexed);
        if (!self || !isNewest(generation))
            co_return;
        finishLoad(std::move(library));
        // Not awaited, so load() ends once the catalogue is in place, however long the provider
        // takes over the account.
        startAccountCheck(source, generation, AccountAnswer::any);
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // The failure of an outdated load is dropped here, and m_loading is left to the newer load or
    // to clear().
    if (!self || !isNewest(generation))
        co_return;
    failLoad(error);
    // The account can still explain the failure: an expired one makes listAccountExpired() true
    // even when the error was not a ListExpiredException.
    startAccountCheck(source, generation, AccountAnswer::onlyKnown);
}

QCoro::Task<> CatalogSession::loadPrefs(qint64 playlistId, quint64 generation)
{
    const QPointer<CatalogSession> self(this);
    // A failure to open the store is raised to load(), which handles it as a failed load.
    std::shared_ptr<PrefsStore> store = co_await m_settings.prefs();
    // A newer load has taken over: its playlist's lists are the ones to keep.
    if (!self || !isNewest(generation))
        co_return;
    m_live.usePrefs(std::make_unique<LibraryPrefs>(std::move(store), playlistId));
}

void CatalogSession::clear()
{
    ++m_generation;
    abandonLoad();
    const auto batch = m_notifier.batch();
    // Without a source the comparison in testXtream() fails, so a test still running cannot bring
    // an account back after this.
    m_source.reset();
    m_live.setCatalog(Catalog<Channel>::empty());
    if (m_account)
        setAccount(std::nullopt);
    setListExpired(false);
    setLoading(false);
    setError(QString());
}

void CatalogSession::startAccountCheck(const PlaylistSource& source, quint64 generation, AccountAnswer answer)
{
    startDetached(this, checkAccount(source, generation, answer), lcXtream, u"account check"_s);
}

QCoro::Task<> CatalogSession::checkAccount(PlaylistSource source, quint64 generation, AccountAnswer answer)
{
    const QPointer<CatalogSession> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    std::optional<AccountInfo> account = co_await services->loader.account(source);
    if (!self || !isNewest(generation))
        co_return;
    // beginLoad() dropped the old account, but testXtream() may have stored one since; an empty
    // answer after a failed load must not erase it.
    if (!account && answer == AccountAnswer::onlyKnown)
        co_return;
    setAccount(std::move(account));
}

// ---- Connection test and guide ------------------------------------------------

QCoro::Task<ConnectionResult> CatalogSession::testConnection(PlaylistSource source)
{
    std::exception_ptr error;
    try {
        if (source.type == SourceType::m3u) {
            QCoro::Task<ConnectionResult> probe = probeM3u(QUrl(source.url), m_settings.connectionTestLimit);
            co_return co_await std::move(probe);
        }
        QCoro::Task<ConnectionResult> check = testXtream(std::move(source));
        co_return co_await std::move(check);
    } catch (const TimeoutError&) {
        co_return ConnectionResult { .message
            = u"Sağlayıcı %1 saniyede yanıt vermedi"_s.arg(secondsText(m_settings.connectionTestLimit)) };
    } catch (...) {
        error = std::current_exception();
    }
    qCWarning(lcPlaylist).noquote() << u"connection test failed: "_s + errorText(error);
    co_return ConnectionResult { .message = friendlyError(error, u"Sağlayıcıya ulaşılamadı"_s) };
}

QCoro::Task<ConnectionResult> CatalogSession::testXtream(PlaylistSource source)
{
    const QPointer<CatalogSession> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    QElapsedTimer clock;
    clock.start();
    // The loader's client, waiting no longer than the M3U check does, so
    // that the time-out message tells the truth for both kinds.
    const XtreamClient loaderClient = services->loader.xtream(source);
    // Only the standard limit is replaced; the server, credentials, HTTP manager and catalogue
    // limit stay those of the loader's client.
    const XtreamClient client(loaderClient.server(), loaderClient.username(), loaderClient.password(),
        loaderClient.http(), loaderClient.liveExtension(),
        XtreamTimeLimits {
            .standard = m_settings.connectionTestLimit, .catalogue = loaderClient.timeLimits().catalogue });
    QCoro::Task<AccountInfo> request = client.account();
    AccountInfo account = co_await std::move(request);
    // Read before setAccount(), so time spent by its listeners is not counted as the provider's.
    const qint64 elapsed = clock.elapsed();
    // Taken now because the account may be moved away below.
    const bool expired = account.expired();
    // Another playlist may have been loaded meanwhile; its account stays.
    if (self && m_source && m_source->id == source.id)
        setAccount(std::move(account));
    // The provider did answer, so the measured time is reported even though the result is not ok.
    if (expired)
        co_return ConnectionResult { .ms = elapsed, .message = u"Liste hesabının süresi dolmuş"_s };
    co_return ConnectionResult { .ok = true, .ms = elapsed };
}

QCoro::Task<QList<EpgEntry>> CatalogSession::epgFor(PlaylistSource source, Channel channel)
{
    const std::shared_ptr<AppServices> services = m_services;
    // The channel's texts belong to this catalogue; keep it for the request.
    const Catalog<Channel> owner = m_live.catalog();
    // Awaited here, not passed on, so that this frame keeps the services, the catalogue and both
    // parameters alive until the answer is in.
    co_return co_await services->loader.epgFor(source, channel);
}

} // namespace orvia
