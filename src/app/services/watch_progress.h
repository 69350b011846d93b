#pragma once

#include "core/progress_entry.h"
#include "prefs_store.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace orvia {

// The watch progress of one playlist, kept whole in memory and written as one
// JSON array under "pl.<id>.progress" after every change. Holds at most
// MaxEntries entries; the oldest go first. UI thread only.
class WatchProgress {
public:
    static constexpr qsizetype MaxEntries = 400;
    static constexpr qsizetype ShelfSize = 20;

    // For playlist id, from the shared preferences store.
    static QCoro::Task<std::unique_ptr<WatchProgress>> load(qint64 playlistId);
    // Reads the stored value; a damaged value keeps the entries before the
    // damage and drops the rest, without an error.
    WatchProgress(std::shared_ptr<PrefsStore> store, qint64 playlistId);

    static QString keyFor(qint64 playlistId);
    const QString& storageKey() const { return m_storageKey; }

    // In insertion order.
    const std::vector<ProgressEntry>& entries() const { return m_entries; }
    // The entry under key, or null. Valid until the next change.
    const ProgressEntry* find(const QString& key) const;

    // Each completes when the store has written the new value, or fails with
    // StorageError; the entries in memory stay changed either way.
    QCoro::Task<> save(const ProgressEntry& entry);
    // Also dismisses every entry of the entry's series.
    QCoro::Task<> dismiss(const ProgressEntry& entry);
    QCoro::Task<> dismissAll();

    // One entry per series (its newest) or movie, resumable and not dismissed,
    // newest first, at most ShelfSize.
    QList<ProgressEntry> continueWatching() const;
    // The newest entry of the series, dismissed or not.
    std::optional<ProgressEntry> lastOfSeries(qint64 seriesId) const;

    // The stored form of the entries.
    QByteArray encode() const;

private:
    void read(const QString& stored);
    void put(const ProgressEntry& entry);
    void reindex();
    QCoro::Task<> trimAndWrite();

    std::shared_ptr<PrefsStore> m_store;
    QString m_storageKey;
    std::vector<ProgressEntry> m_entries;
    QHash<QString, std::size_t> m_index;
};

} // namespace orvia
