/*
 * Keeps one playlist's viewing progress in memory and mirrors it as a single JSON array in the
 * preferences store. Loading waits for the store, then the constructor parses the stored text into
 * a vector of entries, with a hash from entry key to vector position beside it. Each change edits
 * the vector first and then goes through one routine that trims the list and writes all of it
 * again. The queries scan the vector and never touch the store.
 */
#include "watch_progress.h"

#include "core/errors.h"
#include "core/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace orvia {

using namespace Qt::StringLiterals;

// ---- WatchProgress -----------------------------------------------------

QCoro::Task<std::unique_ptr<WatchProgress>> WatchProgress::load(qint64 playlistId)
{
    auto store = co_await PrefsStore::shared();
    co_return std::make_unique<WatchProgress>(std::move(store), playlistId);
}

WatchProgress::WatchProgress(std::shared_ptr<PrefsStore> store, qint64 playlistId)
    : m_store(std::move(store))
    , m_storageKey(keyFor(playlistId))
{
    read(m_store->text(m_storageKey, u"[]"_s));
}

QString WatchProgress::keyFor(qint64 playlistId)
{
    // Playlist 7 is stored under "pl.7.progress", so playlists do not share entries.
    return u"pl."_s + QString::number(playlistId) + u".progress"_s;
}

// Stops at the first element that is not an object or does not decode; the entries before it stay.
// If a key occurs twice, the later entry takes the earlier one's place.
void WatchProgress::read(const QString& stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isArray())
        return;
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return;
        try {
            put(ProgressEntry::fromJson(element.toObject()));
        } catch (const FormatError&) {
            return;
        }
    }
}

// The pointer leads into the vector, so it must not be kept across a call that adds or trims
// entries.
const ProgressEntry* WatchProgress::find(const QString& key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_entries[*it];
}

void WatchProgress::put(const ProgressEntry& entry)
{
    const auto it = m_index.constFind(entry.key);
    if (it != m_index.constEnd()) {
        m_entries[*it] = entry;
        return;
    }
    // The size before the append is the position the new entry is about to get, so the index must
    // be updated first.
    m_index.insert(entry.key, m_entries.size());
    m_entries.push_back(entry);
}

void WatchProgress::reindex()
{
    m_index.clear();
    m_index.reserve(qsizetype(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries[i].key, i);
}

QCoro::Task<> WatchProgress::save(const ProgressEntry& entry)
{
    put(entry);
    return trimAndWrite();
}

QCoro::Task<> WatchProgress::dismiss(const ProgressEntry& entry)
{
    for (ProgressEntry& stored : m_entries) {
        // Two empty optionals compare equal, so without the test of entry.seriesId, dismissing a
        // single film would also dismiss every other entry that has no series.
        if (stored.key == entry.key || (entry.seriesId && stored.seriesId == entry.seriesId))
            stored.dismissed = true;
    }
    return trimAndWrite();
}

QCoro::Task<> WatchProgress::dismissAll()
{
    // The entries are marked, not removed, so their progress can still be found by key or series.
    for (ProgressEntry& stored : m_entries)
        stored.dismissed = true;
    return trimAndWrite();
}

QCoro::Task<> WatchProgress::trimAndWrite()
{
    const auto excess = qsizetype(m_entries.size()) - MaxEntries;
    if (excess > 0) {
        std::vector<std::size_t> byAge(m_entries.size());
        for (std::size_t i = 0; i < byAge.size(); ++i)
            byAge[i] = i;
        // Positions are sorted instead of entries, so the survivors keep their order. With times
        // 5, 3, 9, 3 and one entry too many, the stable sort drops the first 3 and leaves 5, 9, 3.
        std::stable_sort(byAge.begin(), byAge.end(),
            [this](std::size_t a, std::size_t b) { return m_entries[a].updatedAt < m_entries[b].updatedAt; });
        std::vector<bool> drop(m_entries.size(), false);
        for (qsizetype i = 0; i < excess; ++i)
            drop[byAge[std::size_t(i)]] = true;
        std::size_t next = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (!drop[i])
                m_entries[next++] = std::move(m_entries[i]);
        }
        m_entries.resize(next);
        // Compaction has shifted the positions, and the hash would otherwise point at wrong
        // entries or past the end.
        reindex();
    }
    return m_store->setText(m_storageKey, QString::fromUtf8(encode()));
}

QByteArray WatchProgress::encode() const
{
    QByteArray out;
    // Room for 160 bytes per entry and the two brackets; longer entries merely make the buffer
    // grow.
    out.reserve(qsizetype(m_entries.size()) * 160 + 2);
    out.append('[');
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            out.append(',');
        out.append(m_entries[i].toJson());
    }
    out.append(']');
    return out;
}

QList<ProgressEntry> WatchProgress::continueWatching() const
{
    // The newest entry of each group: a series, or a single item.
    std::vector<const ProgressEntry*> newest;
    QHash<QString, std::size_t> groupIndex;
    for (const ProgressEntry& entry : m_entries) {
        const QString group = entry.seriesId ? u"s"_s + QString::number(*entry.seriesId) : entry.key;
        const auto it = groupIndex.constFind(group);
        if (it == groupIndex.constEnd()) {
            groupIndex.insert(group, newest.size());
            newest.push_back(&entry);
        } else if (entry.updatedAt > newest[*it]->updatedAt) {
            newest[*it] = &entry;
        }
    }
    std::vector<const ProgressEntry*> shelf;
    // Filtering comes after grouping on purpose of the result: if episode 1 at time 100 is
    // resumable but episode 2 at time 200 is not, the series is left out and does not fall back to
    // episode 1.
    for (const ProgressEntry* entry : newest) {
        if (entry->resumable() && !entry->dismissed)
            shelf.push_back(entry);
    }
    std::stable_sort(shelf.begin(), shelf.end(),
        [](const ProgressEntry* a, const ProgressEntry* b) { return a->updatedAt > b->updatedAt; });
    QList<ProgressEntry> result;
    const auto count = std::min<std::size_t>(shelf.size(), std::size_t(ShelfSize));
    result.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        result.append(*shelf[i]);
    return result;
}

// Dismissed and finished entries count here too. Entries without a series never match, and on
// equal times the one stored first wins.
std::optional<ProgressEntry> WatchProgress::lastOfSeries(qint64 seriesId) const
{
    const ProgressEntry* best = nullptr;
    for (const ProgressEntry& entry : m_entries) {
        if (entry.seriesId == seriesId && (!best || entry.updatedAt > best->updatedAt))
            best = &entry;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace orvia
