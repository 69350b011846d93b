/*
 * Maps a playlist's lists and one global switch onto text keys in a shared PrefsStore. No copy is
 * kept here: getters ask the store on every call, and setters return the store's own task. Changes
 * to the switch come back through the store's signal.
 */
#include "library_prefs.h"

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

// Names of the per-playlist lists, and the one global switch.
constexpr QLatin1StringView Favorites = "fav"_L1;
constexpr QLatin1StringView RecentChannels = "recent"_L1;
constexpr QLatin1StringView RecentCategories = "recentCats"_L1;
constexpr QLatin1StringView HiddenCategories = "hidden"_L1;
// A whole key without a playlist prefix, so one value serves all playlists.
constexpr QLatin1StringView ShowAdultKey = "showAdult"_L1;

} // namespace

// Moves a value to the front instead of duplicating it: b pushed onto a, b, c with limit 3 gives
// b, a, c, while d gives d, a, b and drops c. A limit of 0 or less gives an empty list.
QStringList pushFront(const QStringList& list, const QString& value, qsizetype limit)
{
    QStringList result;
    if (limit <= 0)
        return result;
    result.reserve(qMin(list.size() + 1, limit));
    result.append(value);
    for (const QString& element : list) {
        if (result.size() >= limit)
            break;
        if (element != value)
            result.append(element);
    }
    return result;
}

QCoro::Task<std::unique_ptr<LibraryPrefs>> LibraryPrefs::load(qint64 playlistId)
{
    auto store = co_await PrefsStore::shared();
    co_return std::make_unique<LibraryPrefs>(std::move(store), playlistId);
}

LibraryPrefs::LibraryPrefs(std::shared_ptr<PrefsStore> store, qint64 playlistId, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_playlistId(playlistId)
{
    // The signal covers every key in the store, so others are filtered out. Passing this as
    // context ends the connection with this object, which the shared store may outlive.
    connect(m_store.get(), &PrefsStore::changed, this, [this](const QString& changedKey) {
        if (changedKey == ShowAdultKey)
            Q_EMIT showAdultChanged();
    });
}

QString LibraryPrefs::keyFor(qint64 playlistId, QLatin1StringView name)
{
    // Playlist 7 with "fav" gives "pl.7.fav". Stored lists are found by this exact text, so
    // changing its form would leave them unread.
    return u"pl."_s + QString::number(playlistId) + u'.' + name;
}

QStringList LibraryPrefs::favorites() const
{
    return m_store->list(key(Favorites));
}
QStringList LibraryPrefs::recentChannels() const
{
    return m_store->list(key(RecentChannels));
}
QStringList LibraryPrefs::recentCategories() const
{
    return m_store->list(key(RecentCategories));
}
QStringList LibraryPrefs::hiddenCategories() const
{
    return m_store->list(key(HiddenCategories));
}

QCoro::Task<> LibraryPrefs::setFavorites(const QStringList& list)
{
    return m_store->setList(key(Favorites), list);
}
QCoro::Task<> LibraryPrefs::setRecentChannels(const QStringList& list)
{
    return m_store->setList(key(RecentChannels), list);
}
QCoro::Task<> LibraryPrefs::setRecentCategories(const QStringList& list)
{
    return m_store->setList(key(RecentCategories), list);
}
QCoro::Task<> LibraryPrefs::setHiddenCategories(const QStringList& list)
{
    return m_store->setList(key(HiddenCategories), list);
}

// The current list is read and the new one built during the call itself, not later in the task.
QCoro::Task<> LibraryPrefs::pushRecentChannel(const QString& id)
{
    return setRecentChannels(pushFront(recentChannels(), id, RecentChannelLimit));
}

QCoro::Task<> LibraryPrefs::pushRecentCategory(const QString& id)
{
    return setRecentCategories(pushFront(recentCategories(), id, RecentCategoryLimit));
}

bool LibraryPrefs::showAdult() const
{
    return m_store->flag(ShowAdultKey, false);
}

// Emits nothing itself; showAdultChanged follows from the store's changed signal.
QCoro::Task<> LibraryPrefs::setShowAdult(bool show)
{
    return m_store->setFlag(ShowAdultKey, show);
}

} // namespace orvia
