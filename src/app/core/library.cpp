/*
 * Holds the text rules, ranking and category grouping behind the catalogue search. A SearchQuery
 * folds its text once and splits it into words, which the header's rankSearch uses to score items.
 * scoreCutoff and orderHits then reduce and sort the hits, while searchCategoryList applies the
 * same words to categories.
 */
#include "library.h"

#include "decimal.h"
#include "naming.h"
#include "utf8.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvia {

// ---- Favourites -------------------------------------------------------------

FavoriteKeys::FavoriteKeys(const QSet<QString>& ids)
{
    for (const QString& id : ids)
        if (const std::optional<ItemKey> key = ItemKey::fromString(id))
            m_keys.insert(*key);
}

FavoriteKeys::FavoriteKeys(const QStringList& ids)
{
    for (const QString& id : ids)
        if (const std::optional<ItemKey> key = ItemKey::fromString(id))
            m_keys.insert(*key);
}

// ---- Query ------------------------------------------------------------------

SearchQuery::SearchQuery(QStringView query)
{
    const QByteArray utf8 = query.toUtf8();
    foldForSearchUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())), m_folded);
    // The word views point into m_folded, so it must not change from here on.
    const std::string_view folded = m_folded;
    for (std::size_t start = 0; start < folded.size();) {
        std::size_t end = folded.find(' ', start);
        if (end == std::string_view::npos)
            end = folded.size();
        // Repeated spaces produce empty pieces, which are dropped: "a  b" gives "a" and "b".
        if (end > start)
            m_words.push_back(folded.substr(start, end - start));
        start = end + 1;
    }
    m_longestFirst = m_words;
    std::stable_sort(m_longestFirst.begin(), m_longestFirst.end(),
        [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    // The whole folded text has to be a number: "101" lets rankSearch accept items numbered 101
    // with score 0, "trt 1" gives none.
    m_number = parseDecimalInteger(folded);
}

bool SearchQuery::beginsWordOf(std::string_view key, std::string_view word)
{
    // A match inside a word does not end the search. In "start art" the word "art" is first found
    // at 2, after a "t", then at 6, after the space.
    for (std::size_t at = key.find(word); at != std::string_view::npos; at = key.find(word, at + 1))
        if (at == 0 || key[at - 1] == ' ')
            return true;
    return false;
}

// ---- Ranking ----------------------------------------------------------------

namespace detail {

namespace {
// Scores run from -1 (a favourite number match) to 4.
constexpr int LowestScore = -1;
constexpr int HighestScore = 4;
} // namespace

// Adds up the hits from the best score on until the limit is reached. With limit 300 and 100 hits
// at score 1, 150 at 2 and 400 at 3, the sums are 100, 250 and 650, so the cutoff is 3 and hits at
// 4 can go. With fewer hits than the limit, no score is cut.
int scoreCutoff(std::span<const RankedHit> hits, std::size_t limit)
{
    std::array<std::size_t, HighestScore - LowestScore + 1> perScore {};
    // The shift puts score -1 at index 0; a score outside the two bounds would index outside the
    // array.
    for (const RankedHit& hit : hits)
        ++perScore[std::size_t(hit.score - LowestScore)];
    std::size_t reached = 0;
    for (int score = LowestScore; score <= HighestScore; ++score) {
        reached += perScore[std::size_t(score - LowestScore)];
        if (reached >= limit)
            return score;
    }
    return HighestScore;
}

// Needs `length` filled in beforehand, since it decides between equal scores. Hits equal in all
// three fields may come out in any order.
void orderHits(std::vector<RankedHit>& hits, std::size_t limit)
{
    const auto better = [](const RankedHit& a, const RankedHit& b) {
        if (a.score != b.score)
            return a.score < b.score;
        if (a.length != b.length)
            return a.length < b.length;
        return a.number < b.number;
    };
    if (hits.size() > limit) {
        // Moves the best `limit` hits to the front without sorting the rest, so the full sort
        // below handles only those.
        std::nth_element(hits.begin(), hits.begin() + std::ptrdiff_t(limit), hits.end(), better);
        hits.resize(limit);
    }
    std::sort(hits.begin(), hits.end(), better);
}

int utf16Length(std::string_view text)
{
    int units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            ++units;
            continue;
        }
        // decode moves `pos` past the sequence it reads. A code point above 0xFFFF takes a
        // surrogate pair in UTF-16, hence two units.
        units += utf8::decode(text, pos) > 0xFFFF ? 2 : 1;
    }
    return units;
}

} // namespace detail

// ---- Categories -------------------------------------------------------------

namespace {

bool beginsAWordOf(QStringView key, std::string_view word)
{
    const QLatin1String prefix(word.data(), qsizetype(word.size()));
    for (QStringView part : key.tokenize(u' ', Qt::SkipEmptyParts))
        if (part.startsWith(prefix))
            return true;
    return false;
}

} // namespace

std::vector<const Category*> searchCategoryList(
    std::span<const Category* const> candidates, QStringView query)
{
    const SearchQuery q(query);
    // all_of is true for an empty list, so without this return an empty query would match every
    // category.
    if (q.isEmpty())
        return {};
    std::vector<const Category*> found;
    for (const Category* category : candidates) {
        const QString& key = category->displayKey();
        const bool every = std::all_of(q.words().begin(), q.words().end(),
            [&key](std::string_view word) { return beginsAWordOf(key, word); });
        if (every)
            found.push_back(category);
    }
    // Stable, so categories with equal counts keep their catalogue order.
    std::stable_sort(found.begin(), found.end(),
        [](const Category* a, const Category* b) { return a->count() > b->count(); });
    // Cut only after sorting, so the categories with the most items are the ones kept.
    if (found.size() > MaxCategoryResults)
        found.resize(MaxCategoryResults);
    return found;
}

std::vector<CategoryGroup> groupCategories(std::span<const Category* const> categories)
{
    std::vector<CategoryGroup> groups;
    // Holds positions, not pointers, because `groups` may move its elements as it grows.
    QHash<QString, std::size_t> indexOfKey;
    for (const Category* category : categories) {
        const std::optional<QString>& prefix = category->parsed().prefix;
        const QString key = prefix && !prefix->isEmpty() ? *prefix : u"Diğer"_s;
        const auto it = indexOfKey.constFind(key);
        if (it != indexOfKey.constEnd()) {
            groups[*it].categories.push_back(category);
        } else {
            indexOfKey.insert(key, groups.size());
            groups.push_back({ key, { category } });
        }
    }
    // This also clears a real prefix: when all categories are "TR", the single group loses that
    // key.
    if (groups.size() == 1)
        groups.front().key.clear();
    return groups;
}

// These match the extern declarations in the header, which keep other files from instantiating the
// templates themselves; without them the link would fail.
template class Library<Channel>;
template class Library<Movie>;
template class Library<Series>;

} // namespace orvia
