/*
 * Implements the catalogue records and the small value types around them: JSON reading and writing
 * of a playlist, text ids, and name parsing put off until a derived member is first read. Channel,
 * Movie and Series share one pattern: an accessor tests m_derived, runs derive() when it is unset,
 * then returns the kept member. Derivation parses the name with a scratch and stores the results
 * either as views of the source bytes or in a TextPool. The lazy members are mutable and unlocked,
 * so a record must be derived before several threads read it.
 */
#include "models.h"

#include "errors.h"
#include "utf8.h"

#include <QJsonValue>

#include <algorithm>
#include <cstring>

namespace orvia {

namespace {

// Keeps derived texts that equal a stretch of the source bytes as a view of
// them instead of copying.
Text keep(std::string_view derived, Text source, TextPool* pool)
{
    // The test compares addresses, not contents: a derived text counts as part of the source only
    // when its whole range lies inside it. Equal bytes held elsewhere are still copied.
    const std::string_view raw = source.view();
    if (derived.data() >= raw.data() && derived.data() + derived.size() <= raw.data() + raw.size())
        return Text(derived);
    return pool->store(derived);
}

// An empty part becomes an absent Text, so readers can tell "no prefix" from a kept one.
Text keepOptional(std::string_view derived, Text source, TextPool* pool)
{
    return derived.empty() ? Text::absent() : keep(derived, source, pool);
}

struct StoredTexts {
    Text name;
    Text quality; // absent when there is none
    Text searchKey;
};

// Stores what derivation made in one pool allocation: the name (unless it is
// a view of the source bytes), the quality tag, then the search key, folded
// straight into the pool; the bytes the key does not need are given back.
StoredTexts storeDerived(std::string_view name, std::string_view quality, Text source, TextPool* pool)
{
    const std::string_view raw = source.view();
    const bool inSource = name.data() >= raw.data() && name.data() + name.size() <= raw.data() + raw.size();
    const std::size_t nameBytes = inSource ? 0 : name.size();
    // Reserves two bytes of key for each byte of name, the most the folding may write here. A
    // 10-byte name inside the source with a 2-byte quality reserves 0 + 2 + 20 bytes; if the key
    // folds to 10, the last 10 are returned.
    const std::size_t keyRoom = 2 * name.size();
    char* const out = pool->allocate(nameBytes + quality.size() + keyRoom);
    StoredTexts texts;
    texts.name = Text(name);
    if (!inSource) {
        // An empty view may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (nameBytes != 0)
            std::memcpy(out, name.data(), nameBytes);
        texts.name = Text(std::string_view(out, nameBytes));
    }
    char* const tag = out + nameBytes;
    if (!quality.empty()) {
        std::memcpy(tag, quality.data(), quality.size());
        texts.quality = Text(std::string_view(tag, quality.size()));
    }
    char* const key = tag + quality.size();
    const std::size_t keyBytes = foldForSearchUtf8(name, key);
    // The key has to stay last in the block, and nothing else may be allocated from the pool
    // before this call: the surplus is the tail of the latest allocation.
    pool->giveBack(keyRoom - keyBytes);
    texts.searchKey = Text(std::string_view(key, keyBytes));
    return texts;
}

// One scratch per thread for records derived one at a time on first read:
// derivation runs on whichever thread owns a catalogue. deriveAll passes its own.
NameScratch& scratch()
{
    // One instance per thread means no locking, and the returned reference stays valid until the
    // thread ends.
    thread_local NameScratch value;
    return value;
}

// A missing key and an explicit null both read as no value, while an empty text stays a present
// value. A value of another type throws.
std::optional<QString> optionalString(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw FormatError(QStringLiteral("playlist field %1 is not text").arg(QLatin1String(key)));
    return value.toString();
}

// A missing key yields an undefined value, which is not a string, so it throws just like a wrong
// type. An empty text is accepted.
QString requiredString(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        throw FormatError(QStringLiteral("playlist field %1 is not text").arg(QLatin1String(key)));
    return value.toString();
}

// Writes an explicit null rather than leaving the key out; optionalString reads it back as no
// value.
QJsonValue optionalJson(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Two is a minimum width: 7 gives "07" and 123 stays "123".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString sourceTypeName(SourceType type)
{
    return type == SourceType::xtream ? QStringLiteral("xtream") : QStringLiteral("m3u");
}

// ---- PlaylistSource ----------------------------------------------------

PlaylistSource PlaylistSource::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    const double number = id.toDouble();
    if (!id.isDouble() || number != std::trunc(number) || std::abs(number) > 9007199254740992.0)
        throw FormatError(QStringLiteral("playlist id is not an integer"));
    PlaylistSource source;
    source.id = qint64(number);
    source.name = requiredString(json, "name");
    source.url = requiredString(json, "url");
    const QJsonValue type = json.value(QLatin1String("type"));
    // Only the exact text "xtream" selects that type; a missing key or another text falls back to
    // m3u.
    source.type = type.isString() && type.toString() == QLatin1String("xtream") ? SourceType::xtream
                                                                                : SourceType::m3u;
    source.username = optionalString(json, "username");
    source.password = optionalString(json, "password");
    source.epgUrl = optionalString(json, "epg_url");
    return source;
}

QJsonObject PlaylistSource::toJson() const
{
    // QJsonObject keeps keys sorted; the writer of the cache preserves the
    // documented key order itself where it matters (see storage).
    QJsonObject json;
    json.insert(QLatin1String("id"), double(id));
    json.insert(QLatin1String("name"), name);
    json.insert(QLatin1String("type"), sourceTypeName(type));
    json.insert(QLatin1String("url"), url);
    json.insert(QLatin1String("username"), optionalJson(username));
    json.insert(QLatin1String("password"), optionalJson(password));
    json.insert(QLatin1String("epg_url"), optionalJson(epgUrl));
    return json;
}

// ---- ItemKey -----------------------------------------------------------

QString ItemKey::toString() const
{
    // A negative number is written with its sign, a form fromString refuses.
    return QLatin1Char(kind) + QString::number(number);
}

std::optional<ItemKey> ItemKey::fromString(QStringView id)
{
    // Twenty characters are a letter plus 19 digits, the length of the largest qint64. The minimum
    // of two guarantees that digits[0] below exists.
    if (id.size() < 2 || id.size() > 20 || id[0].unicode() >= 0x80 || !id[0].isLetter())
        return std::nullopt;
    const QStringView digits = id.mid(1);
    // "m0" passes and "m012" does not, so a number has a single text form.
    if (digits[0] == QLatin1Char('0') && digits.size() > 1)
        return std::nullopt;
    qint64 number = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Checked before multiplying, with room for the largest digit, so the next step cannot
        // overflow. The highest number accepted is 9223372036854775799.
        if (number > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        number = number * 10 + (c.unicode() - '0');
    }
    return ItemKey { char(id[0].unicode()), number };
}

// ---- Category ----------------------------------------------------------

const Category::Derived& Category::derived() const
{
    // The result is built in a local and moved in at the end, so an exception leaves the cache
    // empty and the next read tries again. All four members are filled together, so reading one
    // settles the others.
    if (!m_derived) {
        Derived d;
        d.parsed = parseName(m_name, false);
        d.isAdult = looksAdult(m_name);
        d.searchKey = foldForSearch(m_name);
        // This key folds the parsed name, whereas searchKey folds the full original one.
        d.displayKey = foldForSearch(d.parsed.name);
        m_derived = std::move(d);
    }
    return *m_derived;
}

const ParsedName& Category::parsed() const
{
    return derived().parsed;
}
bool Category::isAdult() const
{
    return derived().isAdult;
}
const QString& Category::searchKey() const
{
    return derived().searchKey;
}
const QString& Category::displayKey() const
{
    return derived().displayKey;
}

// ---- Channel -----------------------------------------------------------

Channel::Channel(const Fields& fields, TextPool* pool)
    : m_name(fields.name)
    , m_logo(fields.logo)
    , m_categoryId(fields.categoryId)
    , m_url(fields.url)
    , m_number(fields.number)
    , m_idNumber(fields.idNumber)
    , m_added(fields.added.value_or(NoInstant))
    , m_pool(pool)
    , m_idKind(fields.idKind)
{
}

// Only ids of kind 'x' carry a stream id; for other kinds the number is just part of the key.
std::optional<qint64> Channel::streamId() const
{
    return m_idKind == 'x' ? std::optional<qint64>(m_idNumber) : std::nullopt;
}

std::optional<EpochMs> Channel::added() const
{
    // The smallest qint64 marks absence, so 0 and other negative instants still count as real
    // ones.
    return m_added == NoInstant ? std::nullopt : std::optional<EpochMs>(m_added);
}

void Channel::derive(NameScratch& scratch, TextPool& pool) const
{
    const ParsedNameUtf8 parsed = parseNameUtf8(m_name.view(), true, scratch);
    const StoredTexts texts = storeDerived(parsed.name, parsed.quality, m_name, &pool);
    m_parsed.name = texts.name;
    // The prefix is stored by a separate call because storeDerived sizes its block for name,
    // quality and key only. It must come after that call, which has by then returned its surplus.
    m_parsed.prefix = keepOptional(parsed.prefix, m_name, &pool);
    m_parsed.quality = texts.quality;
    m_searchKey = texts.searchKey;
    // Set last: if parsing or storing throws, the record still counts as underived.
    m_derived = true;
}

// Does nothing on a derived record. Otherwise it needs the pool given at construction, which a
// default-constructed record lacks.
void Channel::deriveWith(NameScratch& scratch) const
{
    if (!m_derived)
        derive(scratch, *m_pool);
}

// The texts will point into the given pool, so it must live as long as the record is read. An
// already derived record keeps its texts where they are.
void Channel::deriveWith(NameScratch& scratch, TextPool& pool) const
{
    if (!m_derived)
        derive(scratch, pool);
}

const ParsedNameText& Channel::parsed() const
{
    if (!m_derived)
        derive(scratch(), *m_pool);
    return m_parsed;
}

Text Channel::searchKey() const
{
    if (!m_derived)
        derive(scratch(), *m_pool);
    return m_searchKey;
}

// Splits the display name into runs of letters and digits, then takes the first character of the
// first two runs, or two characters of a lone run. "BBC-One" gives "BO", "Arte" gives "AR", and a
// name without letters or digits gives "?".
QString Channel::initials() const
{
    const QString name = displayName().toQString();
    QList<QString> words;
    QString word;
    for (qsizetype i = 0; i < name.size();) {
        const char32_t cp = name.at(i).isHighSurrogate() && i + 1 < name.size()
            ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1))
            : name.at(i).unicode();
        // Characters above 0xFFFF take two UTF-16 units; stepping by the width keeps such a pair
        // whole.
        const qsizetype width = cp > 0xFFFF ? 2 : 1;
        const bool keepChar = cp == ' ' || QChar::isLetterOrNumber(cp);
        if (keepChar && cp != ' ') {
            word += name.mid(i, width);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
        i += width;
    }
    // The loop closes a word only at a separator, so a word that ends the name is added here.
    if (!word.isEmpty())
        words.append(word);
    // Counts characters rather than UTF-16 units, so a surrogate pair is not cut in half, and
    // stops early when the word is shorter than asked.
    auto firstChars = [](const QString& w, int count) {
        qsizetype end = 0;
        for (int taken = 0; taken < count && end < w.size(); ++taken)
            end += w.at(end).isHighSurrogate() && end + 1 < w.size() ? 2 : 1;
        return w.left(end);
    };
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() >= 2)
        return (firstChars(words[0], 1) + firstChars(words[1], 1)).toUpper();
    return firstChars(words[0], 2).toUpper();
}

// ---- Movie and Series --------------------------------------------------

namespace {

std::optional<double> ratingOf(float rating)
{
    return rating > 0 ? std::optional<double>(rating) : std::nullopt;
}

// Zero stands for "no rating", so a given rating of 0 or below reads back as absent through
// ratingOf.
float storedRating(const std::optional<double>& rating)
{
    return rating && *rating > 0 ? float(*rating) : 0.0f;
}

// Shared by Movie and Series. The parser reports a missing year as 0, which becomes an empty
// optional here.
void deriveTitle(Text name, TextPool* pool, NameScratch& scratch, TitleText& t, Text& searchKey)
{
    const TitleUtf8 title = parseTitleUtf8(name.view(), scratch);
    const StoredTexts texts = storeDerived(title.name, title.quality, name, pool);
    t.name = texts.name;
    t.year = title.year ? std::optional<int>(title.year) : std::nullopt;
    t.quality = texts.quality;
    searchKey = texts.searchKey;
}

} // namespace

Movie::Movie(const Fields& fields, TextPool* pool)
    : m_name(fields.name)
    , m_poster(fields.poster)
    , m_categoryId(fields.categoryId)
    , m_extension(fields.extension)
    , m_streamId(fields.streamId)
    , m_added(fields.added.value_or(NoInstant))
    , m_rating(storedRating(fields.rating))
    , m_pool(pool)
{
}

std::optional<double> Movie::rating() const
{
    return ratingOf(m_rating);
}

std::optional<EpochMs> Movie::added() const
{
    return m_added == NoInstant ? std::nullopt : std::optional<EpochMs>(m_added);
}

void Movie::derive(NameScratch& scratch, TextPool& pool) const
{
    deriveTitle(m_name, &pool, scratch, m_t, m_searchKey);
    // Set only once the title and key are stored, so a throw leaves the movie to be derived again
    // on the next read.
    m_derived = true;
}

void Movie::deriveWith(NameScratch& scratch) const
{
    if (!m_derived)
        derive(scratch, *m_pool);
}

void Movie::deriveWith(NameScratch& scratch, TextPool& pool) const
{
    if (!m_derived)
        derive(scratch, pool);
}

const TitleText& Movie::t() const
{
    if (!m_derived)
        derive(scratch(), *m_pool);
    return m_t;
}

Text Movie::searchKey() const
{
    if (!m_derived)
        derive(scratch(), *m_pool);
    return m_searchKey;
}

Series::Series(const Fields& fields, TextPool* pool)
    : m_name(fields.name)
    , m_cover(fields.cover)
    , m_plot(fields.plot)
    , m_genre(fields.genre)
    , m_categoryId(fields.categoryId)
    , m_seriesId(fields.seriesId)
    , m_lastModified(fields.lastModified.value_or(NoInstant))
    , m_rating(storedRating(fields.rating))
    , m_releaseYear(fields.releaseYear.value_or(0))
    , m_pool(pool)
{
}

std::optional<double> Series::rating() const
{
    return ratingOf(m_rating);
}

std::optional<int> Series::releaseYear() const
{
    // The constructor stores a missing year as 0, so a given year of 0 also reads as absent.
    return m_releaseYear ? std::optional<int>(m_releaseYear) : std::nullopt;
}

std::optional<EpochMs> Series::lastModified() const
{
    return m_lastModified == NoInstant ? std::nullopt : std::optional<EpochMs>(m_lastModified);
}

void Series::derive(NameScratch& scratch, TextPool& pool) const
{
    deriveTitle(m_name, &pool, scratch, m_t, m_searchKey);
    m_derived = true;
}

void Series::deriveWith(NameScratch& scratch) const
{
    if (!m_derived)
        derive(scratch, *m_pool);
}

void Series::deriveWith(NameScratch& scratch, TextPool& pool) const
{
    if (!m_derived)
        derive(scratch, pool);
}

const TitleText& Series::t() const
{
    if (!m_derived)
        derive(scratch(), *m_pool);
    return m_t;
}

// May trigger derivation, since the title's own year takes precedence over the release year.
std::optional<int> Series::year() const
{
    const std::optional<int> own = t().year;
    return own ? own : releaseYear();
}

Text Series::searchKey() const
{
    if (!m_derived)
        derive(scratch(), *m_pool);
    return m_searchKey;
}

// ---- Episodes, details, guide, account ----------------------------------

QString Episode::code() const
{
    // Season 1, episode 5 gives "S01B05"; season 12, episode 103 gives "S12B103".
    return QLatin1Char('S') + twoDigits(season) + QLatin1Char('B') + twoDigits(episodeNum);
}

// Scans linearly because seasons are kept in first-seen order. The pointer refers into `episodes`
// and is valid only until that changes; null means an unknown season, not an empty one.
const QList<Episode>* SeriesInfo::season(int number) const
{
    for (const auto& [seasonNumber, list] : episodes)
        if (seasonNumber == number)
            return &list;
    return nullptr;
}

QList<int> SeriesInfo::seasons() const
{
    QList<int> numbers;
    for (const auto& entry : episodes)
        numbers.append(entry.first);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Looks for the following episode in the same season by id, then falls back to the first one of
// the next higher season. With seasons 1, 2 and 4, the last episode of 2 leads to the first of 4.
// An episode whose id is not found also takes the fallback.
std::optional<Episode> SeriesInfo::nextAfter(const Episode& episode) const
{
    if (const QList<Episode>* list = season(episode.season)) {
        const auto it
            = std::find_if(list->begin(), list->end(), [&](const Episode& e) { return e.id == episode.id; });
        if (it != list->end() && it + 1 != list->end())
            return *(it + 1);
    }
    // seasons() is sorted, so the first number above the current one is the nearest.
    for (int number : seasons()) {
        if (number > episode.season) {
            const QList<Episode>* list = season(number);
            // The list cannot be null, as the number came from seasons(). An empty season ends the
            // search instead of being skipped.
            return list->isEmpty() ? std::nullopt : std::optional<Episode>(list->first());
        }
    }
    return std::nullopt;
}

// Created on the first call and kept until the program ends, so callers may hold the reference.
const SeriesInfo& SeriesInfo::empty()
{
    static const SeriesInfo value;
    return value;
}

const MovieInfo& MovieInfo::empty()
{
    static const MovieInfo value;
    return value;
}

double EpgEntry::progressAt(EpochMs now) const
{
    const qint64 total = (end - start) / 1000;
    // Covers entries shorter than a second and those ending before they start, and avoids dividing
    // by zero.
    if (total < 1)
        return 0.0;
    // Works in whole seconds: 900500 ms into a one-hour entry is 900 / 3600 = 0.25. The clamp
    // turns times before the start into 0 and after the end into 1.
    const double elapsed = double((now - start) / 1000);
    return std::clamp(elapsed / double(total), 0.0, 1.0);
}

// The status text wins regardless of case, even over an expiry still ahead. Otherwise the expiry
// must lie strictly before `now`, and an account without one does not expire.
bool AccountInfo::expiredAt(EpochMs now) const
{
    if (status.toLower() == QLatin1String("expired"))
        return true;
    return expiresAt && *expiresAt < now;
}

} // namespace orvia
