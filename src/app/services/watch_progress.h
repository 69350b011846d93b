#pragma once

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

// How far one movie or episode was watched.
struct ProgressEntry {
    QString key; // "m" + stream id for a movie, "e" + episode id for an episode
    qint64 positionSecs = 0;
    qint64 durationSecs = 0;
    qint64 updatedAt = 0; // milliseconds since the Unix epoch
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> image;
    std::optional<qint64> seriesId; // episodes only
    bool dismissed = false; // removed from the continue-watching shelf

    std::chrono::seconds position() const { return std::chrono::seconds(positionSecs); }
    // Position over duration, within 0..1; 0 without a duration.
    double fraction() const;
    // Far enough in to offer resuming, and not (nearly) at the end.
    bool resumable() const;
    // Duration minus position, within 0..duration.
    std::chrono::seconds remaining() const;

    // The stored record: keys "k", "p", "d", "t", "ti", then "su", "im", "si"
    // when present and "x": 1 when dismissed, in this order.
    QByteArray toJson() const;
    // Throws FormatError when a member has the wrong type or a required one is missing.
    static ProgressEntry fromJson(const QJsonObject& json);

    friend bool operator==(const ProgressEntry&, const ProgressEntry&) = default;
};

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
