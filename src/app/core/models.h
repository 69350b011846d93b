#pragma once

#include "naming.h"
#include "text.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <concepts>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace orvia {

// Instants are milliseconds since the Unix epoch (providers send seconds).
using EpochMs = qint64;

enum class SourceType { m3u, xtream };
enum class VodKind { movies, series };

QString sourceTypeName(SourceType type);

// One playlist of the user, as stored on the companion service.
struct PlaylistSource {
    qint64 id = 0;
    QString name;
    SourceType type = SourceType::m3u;
    QString url;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> epgUrl;

    // Throws FormatError when a key holds a value of the wrong type.
    static PlaylistSource fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    friend bool operator==(const PlaylistSource&, const PlaylistSource&) = default;
};

// Identifier of a library item: a letter and a decimal number ("m12", "x4051").
// Comparing keys avoids building id texts in the search loops.
struct ItemKey {
    char kind = 0;
    qint64 number = 0;

    QString toString() const;
    // Reads the canonical text form only: no sign, no leading zeros.
    static std::optional<ItemKey> fromString(QStringView id);
    friend bool operator==(ItemKey, ItemKey) = default;
};
inline size_t qHash(ItemKey key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.kind, key.number);
}

// Name parsed into UTF-8 views of catalogue-owned text.
struct ParsedNameText {
    Text name;
    Text prefix; // absent when there is none
    Text quality; // absent when there is none
};

struct TitleText {
    Text name;
    std::optional<int> year;
    Text quality;
};

// A category of a catalogue. Categories are few, so they keep ordinary texts.
class Category {
public:
    Category() = default;
    Category(QString id, QString name)
        : m_id(std::move(id))
        , m_name(std::move(name))
    {
    }

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    int count() const { return m_count; }
    void addToCount(int n = 1) { m_count += n; }

    // Derived on first read (quality stripping off), then kept.
    const ParsedName& parsed() const;
    bool isAdult() const;
    const QString& searchKey() const;
    const QString& displayKey() const;

private:
    QString m_id;
    QString m_name;
    int m_count = 0;
    struct Derived {
        ParsedName parsed;
        bool isAdult = false;
        QString searchKey;
        QString displayKey;
    };
    const Derived& derived() const;
    mutable std::optional<Derived> m_derived;
};

// Records below borrow their texts from the catalogue that made them (its
// source bytes and its TextPool): keep the Catalog alive while using them.
// Derived members are computed on first read, on the thread that owns the
// catalogue; a catalogue handed to another thread is derived first (deriveAll).

class Channel {
public:
    Channel() = default;

    QString id() const { return key().toString(); }
    ItemKey key() const { return { m_idKind, m_idNumber }; }
    qint64 number() const { return m_number; }
    Text name() const { return m_name; }
    Text logo() const { return m_logo; }
    Text categoryId() const { return m_categoryId; }
    Text url() const { return m_url; }
    std::optional<qint64> streamId() const;
    std::optional<EpochMs> added() const;

    const ParsedNameText& parsed() const;
    Text displayName() const { return parsed().name; }
    Text quality() const { return parsed().quality; }
    Text searchKey() const;
    QString initials() const;
    // Derives now, with the caller's scratch (deriveAll over many records).
    void deriveWith(NameScratch& scratch) const;
    // As above, storing the derived texts in `pool` instead of the
    // catalogue's own: a parallel deriveAll gives each thread a pool.
    void deriveWith(NameScratch& scratch, TextPool& pool) const;

    struct Fields {
        char idKind = 'm';
        qint64 idNumber = 0;
        qint64 number = 0;
        Text name, logo, categoryId, url;
        std::optional<EpochMs> added;
    };
    Channel(const Fields& fields, TextPool* pool);

private:
    void derive(NameScratch& scratch, TextPool& pool) const;

    Text m_name, m_logo, m_categoryId, m_url;
    qint64 m_number = 0;
    qint64 m_idNumber = 0;
    EpochMs m_added = NoInstant;
    TextPool* m_pool = nullptr;
    mutable ParsedNameText m_parsed;
    mutable Text m_searchKey;
    char m_idKind = 'm';
    mutable bool m_derived = false;

    static constexpr EpochMs NoInstant = std::numeric_limits<EpochMs>::min();
};

class Movie {
public:
    Movie() = default;

    QString id() const { return key().toString(); }
    ItemKey key() const { return { 'm', m_streamId }; }
    qint64 number() const { return 0; }
    qint64 streamId() const { return m_streamId; }
    Text name() const { return m_name; }
    Text poster() const { return m_poster; }
    std::optional<double> rating() const;
    Text categoryId() const { return m_categoryId; }
    Text extension() const { return m_extension; }
    std::optional<EpochMs> added() const;

    const TitleText& t() const;
    Text displayName() const { return t().name; }
    std::optional<int> year() const { return t().year; }
    Text quality() const { return t().quality; }
    Text searchKey() const;
    void deriveWith(NameScratch& scratch) const;
    void deriveWith(NameScratch& scratch, TextPool& pool) const;

    struct Fields {
        qint64 streamId = 0;
        Text name, poster, categoryId, extension;
        std::optional<double> rating;
        std::optional<EpochMs> added;
    };
    Movie(const Fields& fields, TextPool* pool);

private:
    void derive(NameScratch& scratch, TextPool& pool) const;

    Text m_name, m_poster, m_categoryId, m_extension;
    qint64 m_streamId = 0;
    EpochMs m_added = NoInstant;
    float m_rating = 0; // absent when not above zero
    TextPool* m_pool = nullptr;
    mutable TitleText m_t;
    mutable Text m_searchKey;
    mutable bool m_derived = false;

    static constexpr EpochMs NoInstant = std::numeric_limits<EpochMs>::min();
};

class Series {
public:
    Series() = default;

    QString id() const { return key().toString(); }
    ItemKey key() const { return { 's', m_seriesId }; }
    qint64 number() const { return 0; }
    qint64 seriesId() const { return m_seriesId; }
    Text name() const { return m_name; }
    Text cover() const { return m_cover; }
    std::optional<double> rating() const;
    Text plot() const { return m_plot; }
    Text genre() const { return m_genre; }
    std::optional<int> releaseYear() const;
    Text categoryId() const { return m_categoryId; }
    std::optional<EpochMs> lastModified() const;

    const TitleText& t() const;
    Text displayName() const { return t().name; }
    // The title's year when the name ends in one, else the release year.
    std::optional<int> year() const;
    Text quality() const { return t().quality; }
    Text searchKey() const;
    void deriveWith(NameScratch& scratch) const;
    void deriveWith(NameScratch& scratch, TextPool& pool) const;

    struct Fields {
        qint64 seriesId = 0;
        Text name, cover, plot, genre, categoryId;
        std::optional<double> rating;
        std::optional<int> releaseYear;
        std::optional<EpochMs> lastModified;
    };
    Series(const Fields& fields, TextPool* pool);

private:
    void derive(NameScratch& scratch, TextPool& pool) const;

    Text m_name, m_cover, m_plot, m_genre, m_categoryId;
    qint64 m_seriesId = 0;
    EpochMs m_lastModified = NoInstant;
    float m_rating = 0;
    int m_releaseYear = 0; // 0 when absent
    TextPool* m_pool = nullptr;
    mutable TitleText m_t;
    mutable Text m_searchKey;
    mutable bool m_derived = false;

    static constexpr EpochMs NoInstant = std::numeric_limits<EpochMs>::min();
};

// What Channel, Movie and Series share for the collections and the search.
template <class T>
concept LibraryItem = requires(const T& item)
{
    {
        item.id()
        } -> std::same_as<QString>;
    {
        item.key()
        } -> std::same_as<ItemKey>;
    {
        item.categoryId()
        } -> std::same_as<Text>;
    {
        item.searchKey()
        } -> std::same_as<Text>;
    {
        item.displayName()
        } -> std::same_as<Text>;
    {
        item.number()
        } -> std::same_as<qint64>;
};

// The storage behind a Catalog: the bytes the records point into, and the records.
template <LibraryItem Item> struct CatalogData {
    QByteArray source; // never modified once records point into it
    TextPool pool;
    // Pools a parallel derive stored derived texts in, one per thread (see
    // deriveAll); the records point into them as into `pool`. Filled once,
    // before the data is shared.
    mutable std::vector<TextPool> derivedPools;
    std::vector<Category> categories;
    std::vector<Item> items;

    // Computes every record's derived members now (before handing the data to
    // another thread, or to keep the first search from paying for it). With
    // more than one thread the records are split into contiguous slices, each
    // derived on a thread of its own with its own scratch and text pool; a
    // record is written by one thread only and every thread is joined before
    // this returns, so the lazy-derive flags are settled for any reader that
    // sees the data afterwards. Call it while no other thread reads the data.
    void deriveAll(unsigned threads = 1) const
    {
        const std::size_t n = items.size();
        const std::size_t slices = std::min<std::size_t>(threads, n / MinRecordsPerThread);
        if (slices <= 1) {
            NameScratch scratch;
            deriveRange(0, n, scratch, nullptr);
        } else {
            deriveInSlices(slices);
        }
        for (const Category& category : categories)
            (void)category.displayKey();
    }

    // The bytes held for derived texts and names the parser made.
    std::size_t pooledBytes() const
    {
        std::size_t bytes = pool.bytesUsed();
        for (const TextPool& extra : derivedPools)
            bytes += extra.bytesUsed();
        return bytes;
    }

private:
    // Below this many records per thread, starting a thread costs more than it saves.
    static constexpr std::size_t MinRecordsPerThread = 8192;

    // `into` null: each record's own pool (the catalogue's).
    void deriveRange(std::size_t begin, std::size_t end, NameScratch& scratch, TextPool* into) const
    {
        // The names lie far apart in the source bytes, out of the cache after
        // the parse: a name a few records ahead is fetched while this one is derived.
        constexpr std::size_t Ahead = 4;
        for (std::size_t i = begin; i < end; ++i) {
            if (i + Ahead < end)
                __builtin_prefetch(items[i + Ahead].name().data());
            if (into)
                items[i].deriveWith(scratch, *into);
            else
                items[i].deriveWith(scratch);
        }
    }

    void deriveInSlices(std::size_t slices) const
    {
        const std::size_t n = items.size();
        const std::size_t first = derivedPools.size();
        derivedPools.resize(first + slices);
        std::vector<std::exception_ptr> errors(slices);
        std::vector<std::thread> helpers;
        helpers.reserve(slices - 1);
        auto work = [&](std::size_t slice) {
            try {
                NameScratch scratch;
                deriveRange(
                    n * slice / slices, n * (slice + 1) / slices, scratch, &derivedPools[first + slice]);
            } catch (...) {
                errors[slice] = std::current_exception();
            }
        };
        std::size_t started = 1;
        try {
            for (; started < slices; ++started)
                helpers.emplace_back(work, started);
        } catch (const std::system_error&) {
            // No more threads: the slices left are derived here.
        }
        for (std::size_t slice = started; slice < slices; ++slice)
            work(slice);
        work(0);
        for (std::thread& helper : helpers)
            helper.join();
        for (const std::exception_ptr& error : errors) {
            if (error)
                std::rethrow_exception(error);
        }
    }
};

// A loaded catalogue: categories and items in source order. Cheap to copy: the
// data is shared and not changed after loading.
template <LibraryItem Item> class Catalog {
public:
    Catalog()
        : m_data(emptyData())
    {
    }
    explicit Catalog(std::shared_ptr<const CatalogData<Item>> data)
        : m_data(std::move(data))
    {
    }

    const std::vector<Category>& categories() const { return m_data->categories; }
    const std::vector<Item>& items() const { return m_data->items; }
    bool isEmpty() const { return m_data->categories.empty() && m_data->items.empty(); }
    const CatalogData<Item>& data() const { return *m_data; }

    // The shared empty catalogue: nothing loaded.
    static Catalog empty() { return Catalog(); }

private:
    static const std::shared_ptr<const CatalogData<Item>>& emptyData()
    {
        static const auto data = std::make_shared<const CatalogData<Item>>();
        return data;
    }
    std::shared_ptr<const CatalogData<Item>> m_data;
};

struct Episode {
    QString id;
    int season = 0;
    int episodeNum = 0;
    QString title;
    QString extension = QStringLiteral("mp4");
    std::optional<QString> plot;
    std::optional<std::chrono::seconds> duration;
    std::optional<QString> image;

    // "S" + season (two digits at least) + "B" + episode (two digits at least).
    QString code() const;
    friend bool operator==(const Episode&, const Episode&) = default;
};

struct SeriesInfo {
    // Seasons in first-seen order, each list sorted by episode number.
    std::vector<std::pair<int, QList<Episode>>> episodes;
    std::optional<QString> plot;
    std::optional<QString> cast;
    std::optional<QString> genre;
    std::optional<QString> backdrop;

    const QList<Episode>* season(int number) const;
    QList<int> seasons() const;
    std::optional<Episode> nextAfter(const Episode& episode) const;
    static const SeriesInfo& empty();
};

struct MovieInfo {
    std::optional<QString> plot, cast, director, genre, releaseDate;
    std::optional<std::chrono::seconds> duration;
    std::optional<QString> backdrop, poster;
    static const MovieInfo& empty();
};

struct EpgEntry {
    QString title;
    EpochMs start = 0;
    EpochMs end = 0;

    double progressAt(EpochMs now) const;
    bool isLiveAt(EpochMs now) const { return now >= start && now < end; }
};

struct AccountInfo {
    QString status = QStringLiteral("Active");
    std::optional<EpochMs> expiresAt;
    std::optional<int> maxConnections;
    std::optional<int> activeConnections;
    bool isTrial = false;

    bool expiredAt(EpochMs now) const;
    bool expired() const { return expiredAt(QDateTime::currentMSecsSinceEpoch()); }
};

} // namespace orvia
