#pragma once

#include "prefs_store.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace orvia {

// A new list that starts with value, followed by the elements of list that
// differ from it in their old order, cut to its first limit elements.
QStringList pushFront(const QStringList& list, const QString& value, qsizetype limit);

// The lists that belong to one playlist (favourite and recent channels, recent
// and hidden categories), under "pl.<id>.<name>", and the adult-content switch,
// which is one key for the whole application. Lists are read from the loaded
// preferences at once; setters complete when the value is written. UI thread only.
class LibraryPrefs : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showAdult READ showAdult NOTIFY showAdultChanged FINAL)

public:
    static constexpr qsizetype RecentChannelLimit = 30;
    static constexpr qsizetype RecentCategoryLimit = 6;

    // For playlist id, over the shared preferences store once it is loaded.
    static QCoro::Task<std::unique_ptr<LibraryPrefs>> load(qint64 playlistId);
    LibraryPrefs(std::shared_ptr<PrefsStore> store, qint64 playlistId, QObject* parent = nullptr);

    // "pl." + id in decimal + "." + name.
    static QString keyFor(qint64 playlistId, QLatin1StringView name);
    qint64 playlistId() const { return m_playlistId; }

    QStringList favorites() const;
    QStringList recentChannels() const;
    QStringList recentCategories() const;
    QStringList hiddenCategories() const;

    QCoro::Task<> setFavorites(const QStringList& list);
    QCoro::Task<> setRecentChannels(const QStringList& list);
    QCoro::Task<> setRecentCategories(const QStringList& list);
    QCoro::Task<> setHiddenCategories(const QStringList& list);

    // pushFront on the list as stored now.
    QCoro::Task<> pushRecentChannel(const QString& id);
    QCoro::Task<> pushRecentCategory(const QString& id);

    bool showAdult() const;
    QCoro::Task<> setShowAdult(bool show);

Q_SIGNALS:
    void showAdultChanged();

private:
    QString key(QLatin1StringView name) const { return keyFor(m_playlistId, name); }

    std::shared_ptr<PrefsStore> m_store;
    qint64 m_playlistId = 0;
};

} // namespace orvia
