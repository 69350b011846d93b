/*
 * Holds the playlists and the active one in memory, sends every change of either through the
 * notifier and then brings the list model in line. Operations on the service wait for its answer,
 * change the list in memory and then write the whole list to the store. A coroutine that needs
 * members after a wait keeps a QPointer to this object and its own shared pointer to the services,
 * because the object may be destroyed meanwhile. Switching the active playlist takes two calls in
 * order: storeActiveId, then makeActive.
 */
#include "state/device_playlists.h"

#include "core/errors.h"
#include "core/logging.h"
#include "state/app_services.h"
#include "state/change_notifier.h"
#include "state/playlist_list_model.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace orvia {

using namespace Qt::StringLiterals;

DevicePlaylists::DevicePlaylists(std::shared_ptr<AppServices> services, ChangeNotifier& notifier)
    : m_services(std::move(services))
    , m_notifier(notifier)
    , m_model(new PlaylistListModel(this))
{
}

DevicePlaylists::~DevicePlaylists() = default;

std::optional<PlaylistSource> DevicePlaylists::find(qint64 id) const
{
    for (const PlaylistSource& source : m_list)
        if (source.id == id)
            return source;
    return std::nullopt;
}

void DevicePlaylists::setList(QList<PlaylistSource> list)
{
    if (m_notifier.assign(m_list, std::move(list), this, &DevicePlaylists::listChanged))
        syncModel();
}

void DevicePlaylists::setActive(std::optional<PlaylistSource> active)
{
    if (m_notifier.assign(m_active, std::move(active), this, &DevicePlaylists::activeChanged))
        syncModel();
}

void DevicePlaylists::syncModel()
{
    // The model takes the list and the active identifier together, so setList and setActive both
    // end here; with no active playlist the identifier is none.
    m_model->update(m_list, m_active ? std::optional<qint64>(m_active->id) : std::nullopt);
}

void DevicePlaylists::put(const PlaylistSource& source)
{
    // The change is made on a copy, because setList hands the notifier the old list and the new
    // one; editing m_list in place would bypass it.
    QList<PlaylistSource> list = m_list;
    const auto known
        = std::find_if(list.begin(), list.end(), [&](const PlaylistSource& p) { return p.id == source.id; });
    if (known != list.end())
        *known = source;
    else
        list.append(source);
    setList(std::move(list));
}

QCoro::Task<> DevicePlaylists::storeCopy()
{
    const std::shared_ptr<AppServices> services = m_services;
    co_await services->store.cachePlaylists(m_list);
}

// For use once the service has accepted a change: a failing write must not make create, update or
// remove look failed to their callers. adopt awaits storeCopy directly instead, so there the error
// propagates.
QCoro::Task<> DevicePlaylists::storeCopyOrLog()
{
    try {
        co_await storeCopy();
    } catch (...) {
        qCWarning(lcPlaylist).noquote()
            << u"playlist copy not stored (written again with the next change): "_s
                + errorText(std::current_exception());
    }
}

QCoro::Task<> DevicePlaylists::adopt(QList<PlaylistSource> list)
{
    setList(std::move(list));
    co_await storeCopy();
}

QCoro::Task<> DevicePlaylists::restoreCopy()
{
    const QPointer<DevicePlaylists> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    QList<PlaylistSource> cached = co_await services->store.cachedPlaylists();
    if (self)
        setList(std::move(cached));
}

QCoro::Task<> DevicePlaylists::chooseActive()
{
    const QPointer<DevicePlaylists> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    if (m_active || m_list.isEmpty())
        co_return;
    const std::optional<qint64> storedId = co_await services->store.activePlaylistId();
    // Asked again because the wait gives other code a chance to set an active playlist or empty
    // the list. It also guarantees that first() below has an element.
    if (!self || m_active || m_list.isEmpty())
        co_return;
    // A stored identifier that is no longer in the list counts as none: with 7 stored and
    // playlists 3 and 5 listed, 3 becomes active.
    const std::optional<PlaylistSource> stored = storedId ? find(*storedId) : std::nullopt;
    setActive(stored ? *stored : m_list.first());
}

QCoro::Task<> DevicePlaylists::storeActiveId(PlaylistSource source)
{
    const QPointer<DevicePlaylists> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    // The error is kept until after the wait, since judging it needs isActive, which may be called
    // only once this object is known to exist.
    std::exception_ptr failure;
    try {
        co_await services->store.setActivePlaylistId(source.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // With playlist 4 active, a failed write for 9 is thrown, so the caller does not go on to
    // activate 9. A failed write for 4 is only logged below.
    if (failure && !isActive(source.id)) {
        qCWarning(lcPlaylist).noquote() << u"active playlist not stored: "_s + errorText(failure);
        std::rethrow_exception(failure);
    }
    if (failure)
        qCWarning(lcPlaylist).noquote() << u"active playlist not stored again: "_s + errorText(failure);
}

void DevicePlaylists::makeActive(PlaylistSource source)
{
    setActive(std::move(source));
}

void DevicePlaylists::clearActive()
{
    setActive(std::nullopt);
}

QCoro::Task<PlaylistSource> DevicePlaylists::create(QString name, std::optional<QString> password,
    SourceType type, QString url, std::optional<QString> username)
{
    const QPointer<DevicePlaylists> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    PlaylistSource created = co_await services->api.addPlaylist(
        std::move(name), std::move(password), type, std::move(url), std::move(username));
    if (!self)
        co_return created;
    // Not a plain append: a mergeRemote that ran during the wait may already have brought this
    // playlist in, and its identifier must not appear twice.
    put(created);
    co_await storeCopyOrLog();
    co_return created;
}

QCoro::Task<PlaylistSource> DevicePlaylists::update(PlaylistSource source, QString name,
    std::optional<QString> password, SourceType type, QString url, std::optional<QString> username)
{
    const QPointer<DevicePlaylists> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    PlaylistSource updated = co_await services->api.updatePlaylist(source.id, source.epgUrl, std::move(name),
        std::move(password), type, std::move(url), std::move(username));
    if (!self)
        co_return updated;
    // The list is copied after the wait, so changes made meanwhile are kept. If the entry has gone
    // by then it is not added again, though the caller still receives the updated playlist.
    QList<PlaylistSource> list = m_list;
    for (PlaylistSource& entry : list)
        if (entry.id == source.id)
            entry = updated;
    setList(std::move(list));
    co_await storeCopyOrLog();
    co_return updated;
}

QCoro::Task<> DevicePlaylists::remove(PlaylistSource source, std::function<void()> alongside)
{
    const QPointer<DevicePlaylists> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    co_await services->api.deletePlaylist(source.id);
    if (!self)
        co_return;
    QList<PlaylistSource> list = m_list;
    list.removeIf([&source](const PlaylistSource& entry) { return entry.id == source.id; });
    {
        // The batch covers the list, the active playlist and the caller's own change, and its
        // scope closes before the store is awaited, so observers do not wait for the write.
        // `alongside` is called unchecked and must not be empty.
        const auto batch = m_notifier.batch();
        setList(std::move(list));
        if (isActive(source.id))
            clearActive();
        alongside();
    }
    co_await storeCopyOrLog();
}

QCoro::Task<std::optional<QList<PlaylistSource>>> DevicePlaylists::fetchRemote()
{
    if (m_remoteCheckRunning)
        co_return std::nullopt;
    const QPointer<DevicePlaylists> self(this);
    const std::shared_ptr<AppServices> services = m_services;
    m_remoteCheckRunning = true;
    // The guard resets the flag on success and on failure alike, as otherwise later checks would
    // all return none. It goes through self because the object may be gone when the coroutine
    // ends.
    const auto done = qScopeGuard([&self] {
        if (self)
            self->m_remoteCheckRunning = false;
    });
    try {
        QList<PlaylistSource> remote = co_await services->api.playlists();
        co_return remote;
    } catch (...) {
        // Asked again a few seconds later; nothing is shown.
        qCDebug(lcPlaylist).noquote() << u"remote playlist check: "_s + errorText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<> DevicePlaylists::mergeRemote(QList<PlaylistSource> remote)
{
    QSet<qint64> remoteIds;
    for (const PlaylistSource& source : std::as_const(remote))
        remoteIds.insert(source.id);
    // Entries from the service win and keep their order; local ones it lacks go to the end. Remote
    // 1, 2 and local 2, 3 give 1, 2, 3, with 2 in the service's version.
    for (const PlaylistSource& local : std::as_const(m_list))
        if (!remoteIds.contains(local.id))
            remote.append(local);
    setList(std::move(remote));
    co_await storeCopyOrLog();
}

} // namespace orvia
