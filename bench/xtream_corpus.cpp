/*
 * Builds the JSON answers in memory as plain text, with no JSON library behind them. Object writes
 * the members of one JSON object into a caller's string, and appendString escapes the text values
 * that pass through it. groupsOf derives a kind's categories from the seed alone; the category
 * answers print them, and the item lists call it again through GroupRuns, so both sides agree on
 * ids without sharing state. Each builder owns a local Rng, so the order and number of draws
 * decide the output: one draw added, dropped or moved changes what follows it in that answer.
 * writeXtreamCorpus runs the builders and stores their results as files.
 */
#include "xtream_corpus.h"

#include "corpus_generator.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace orvia::corpus {

namespace {

// ---- PHP style JSON text -----------------------------------------------

// json_encode's default form: "\/" for slashes, \uXXXX (surrogate pairs above
// U+FFFF) for everything outside ASCII. `utf8` is valid UTF-8.
void appendString(std::string& out, std::string_view utf8)
{
    static constexpr char Hex[] = "0123456789abcdef";
    auto unit = [&](unsigned value) {
        out += "\\u";
        out += Hex[(value >> 12) & 15];
        out += Hex[(value >> 8) & 15];
        out += Hex[(value >> 4) & 15];
        out += Hex[value & 15];
    };
    out += '"';
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += "\\/";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The control characters without a short escape above still have to be escaped,
                // since JSON forbids them raw inside a string.
                if (c < 0x20)
                    unit(c);
                else
                    out += char(c);
            }
            ++i;
            continue;
        }
        // The lead byte alone gives the sequence length, which is enough because the input is
        // valid UTF-8; a stray continuation byte would be taken for a two-byte lead.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        unsigned cp = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0x3F);
        i += std::size_t(length);
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    out += '"';
}

// Writes one object member by member, commas included.
class Object {
public:
    // Keeps a reference to the string, so the string must outlive the object, and other text
    // appended to it meanwhile would land between the members.
    explicit Object(std::string& out)
        : m_out(out)
    {
        m_out += '{';
    }
    // The closing brace comes from the destructor, so lifetime decides where it lands: a temporary
    // closes at the end of its full expression, a named object at the end of its scope. Reading
    // the string earlier gives an unfinished object.
    ~Object() { m_out += '}'; }
    // A copy would write a second closing brace into the same string.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Returning *this lets members chain. Since C++17 the call on the left finishes before the
    // next call's arguments are evaluated, so random draws inside a chain follow the order of the
    // fields.
    Object& text(const char* key, std::string_view value)
    {
        name(key);
        appendString(m_out, value);
        return *this;
    }
    Object& number(const char* key, long long value)
    {
        name(key);
        m_out += std::to_string(value);
        return *this;
    }
    Object& numberText(const char* key, long long value) { return text(key, std::to_string(value)); }
    // The panels' habit: the same field as a number in one row, a string in the next.
    Object& either(const char* key, long long value, bool asText)
    {
        return asText ? numberText(key, value) : number(key, value);
    }
    // Inserts the value as it stands, so the caller must pass complete, already escaped JSON.
    // Nested objects and arrays are built in a string of their own first and then handed over
    // here.
    Object& raw(const char* key, std::string_view json)
    {
        name(key);
        m_out += json;
        return *this;
    }
    Object& null(const char* key) { return raw(key, "null"); }

private:
    // Puts the comma before every member but the first, so no trailing comma can arise. The key is
    // not escaped and must be plain ASCII without quotes or backslashes.
    void name(const char* key)
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out += key;
        m_out += "\":";
    }

    std::string& m_out;
    bool m_first = true;
};

// Puts the code in place of each '%' in the form: "[%] " with "DE" gives "[DE] ".
std::string replaced(std::string_view form, std::string_view code)
{
    std::string out;
    for (char c : form) {
        if (c == '%')
            out += code;
        else
            out += c;
    }
    return out;
}

std::string token(Rng& rng, int length)
{
    static constexpr char Alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    std::string out;
    // The -1 leaves out the terminating zero of the literal, which must not get into a token.
    for (int i = 0; i < length; ++i)
        out += Alphabet[rng.below(sizeof Alphabet - 1)];
    return out;
}

// Works on bytes: ASCII letters and digits stay, in lower case, and a run of anything else becomes
// one dot. Both bytes of a letter such as "Ç" count as "anything else", so "TRT ÇOCUK" becomes
// "trt.ocuk".
std::string slug(std::string_view name)
{
    std::string out;
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (c >= 'A' && c <= 'Z')
            out += char(c - 'A' + 'a');
        else if (!out.empty() && out.back() != '.')
            out += '.';
    }
    // Drops the dot left by a symbol at the end: "CANAL+" ends as "canal". A name without a single
    // ASCII letter or digit leaves nothing, and the fixed word below keeps the result from being
    // empty.
    while (!out.empty() && out.back() == '.')
        out.pop_back();
    return out.empty() ? std::string("kanal") : out;
}

std::string base64(std::string_view bytes)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = 0;
        // Missing bytes of the last group count as zero, so the 24-bit value is always full and
        // the shifts below need no special case.
        for (std::size_t k = 0; k < 3; ++k)
            value = (value << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n input bytes yield n + 1 characters, and '=' fills up to four. "TR" (54 52) gives the
        // sextets 21, 5 and 8, hence "VFI=".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? Alphabet[(value >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// "YYYY-MM-DD HH:MM:SS" of a Unix time, in UTC (days-from-civil inverted).
std::string dateTime(long long seconds)
{
    // Expects a time at or after 1970: division rounds toward zero, so a negative time would give
    // negative hours and the wrong day.
    const long long days = seconds / 86400;
    const long long rest = seconds % 86400;
    // Counts days from 1 March of year 0. With years starting in March the leap day comes last, so
    // the month formula below needs no leap-year case.
    const long long z = days + 719468;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365, which gives the year within
    // the 400-year era. For 1714579200: days 19844, z 739312, era 5, doe 8827, yoe 24.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March = 0. Continuing the example, doy is 61, mp 2 and day 1, so month
    // 5 of 2024; the remaining 57600 seconds give "2024-05-01 16:00:00".
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year, month, day,
        rest / 3600, rest / 60 % 60, rest % 60);
    return buffer;
}

// ---- name material -----------------------------------------------------

struct Country {
    const char* code;
    const char* domain;
    std::vector<const char*> channels;
    std::vector<const char*> groups;
};

// Built on first use and never changed afterwards. Group keeps pointers to these elements, so the
// list has to stay fixed for the life of the program. TR must stay first, because groupsOf favours
// index 0.
const std::vector<Country>& countries()
{
    static const std::vector<Country> list = {
        { "TR", "tr",
            { "TRT 1", "TRT HABER", "TRT SPOR", "TRT ÇOCUK", "TRT BELGESEL", "KANAL D", "SHOW TV", "STAR TV",
                "ATV", "FOX", "TV8", "TV 8.5", "KANAL 7", "BEYAZ TV", "HALK TV", "CNN TÜRK", "HABERTÜRK",
                "NTV", "TÜRKİYE HABER", "A HABER", "BEIN SPORTS 1", "BEIN SPORTS 2", "S SPORT", "TİVİBU SPOR",
                "SİNEMA TV", "Yeşilçam", "Kral Pop", "Power Türk", "Minika Çocuk", "DMAX", "TLC", "İZ TV",
                "Öğretmen TV", "ÇİFTÇİ TV", "Ülke TV" },
            { "ULUSAL", "HABER", "SPOR", "SİNEMA", "BELGESEL", "ÇOCUK", "MÜZİK", "YEREL", "DİNİ", "4K UHD",
                "Eğlence" } },
        { "DE", "de",
            { "Das Erste", "ZDF", "RTL", "SAT.1", "PRO7", "VOX", "KABEL 1", "SPORT1", "SKY CINEMA PREMIERE",
                "n-tv", "WELT", "Arte", "München TV", "SUPER RTL", "KiKA", "3sat", "DAZN 1" },
            { "NACHRICHTEN", "SPORT", "FILME", "DOKU", "KINDER" } },
        { "UK", "uk",
            { "BBC One", "BBC Two", "ITV 1", "Channel 4", "Channel 5", "SKY SPORTS MAIN EVENT", "Sky News",
                "Dave", "E4", "Film4", "BT SPORT 1", "CBBC" },
            { "NEWS", "SPORTS", "MOVIES", "KIDS", "ENTERTAINMENT" } },
        { "FR", "fr",
            { "TF1", "France 2", "France 3", "CANAL+", "M6", "BFM TV", "Télé Monte Carlo", "W9", "Chérie 25",
                "Gulli" },
            { "GÉNÉRALISTES", "INFO", "SPORT", "CINÉMA" } },
        { "AR", "ar", { "MBC 1", "MBC 2", "MBC ACTION", "AL JAZEERA", "ROTANA CINEMA", "SSC 1" },
            { "ARABIC", "ARABIC SPORTS" } },
    };
    return list;
}

// Repeated entries in these tables act as weights for the pick, so removing an apparent duplicate
// shifts the mix. The '%' marks where replaced() puts the country code or, in the separator forms,
// the word.
const char* const PrefixForms[] = { "%: ", "% | ", "[%] ", "% - ", "|%| ", "%: ", "" };
const char* const GroupForms[] = { "% | ", "%: ", "% ➤ ", "|%| ", "[%] ", "VIP ★ % " };
const char* const QualityTags[] = { "", "", "", " HD", " HD", " FHD", " FHD+", " 4K", " UHD", " SD",
    " [HD] [RAW]", " (YEDEK)", " HD (YEDEK)", " HEVC", " 1080P" };
const char* const AdultGroups[] = { "XXX | ADULT 18+", "YETİŞKİN +18", "FOR ADULTS" };
const char* const AdultNames[] = { "XXX Private", "Hustler TV", "Dorcel TV", "Erotik Gece" };
const char* const SeparatorForms[]
    = { "##### % #####", "----- % -----", "===== % =====", "***** % *****", "••••• % •••••", "||| % |||" };
const char* const SeparatorWords[] = { "SPOR", "ULUSAL", "SİNEMA", "NEWS", "4K", "VIP" };

const char* const TitleWordsTr[] = { "Kurtlar", "Vadisi", "Ayla", "Babam", "Oğlum", "Gece", "Yarısı",
    "Ekspresi", "Kış", "Uykusu", "Eşkıya", "Mucize", "Yedinci", "Koğuştaki", "Dağ", "Hababam", "Sınıfı",
    "Issız", "Adam", "Çakallarla", "Dans", "Organize", "İşler", "Vizontele", "Bir", "Zamanlar", "Anadolu",
    "Ahlat", "Ağacı", "Kelebeğin", "Rüyası", "Uzak", "İhtimal", "Sonbahar", "Yolculuk", "Şehir", "Işıkları",
    "Düğün", "Dernek", "Ölümlü", "Dünya", "Aile", "Arasında", "Müslüm", "Deniz", "Yıldızı", "Kuşların",
    "Göçü", "Sessiz", "Çığlık", "Güneşin", "Oğlu", "İçimdeki", "Ses" };
const char* const TitleWordsEn[] = { "The", "Dark", "Knight", "Matrix", "Lord", "Rings", "Return", "King",
    "Star", "Wars", "Empire", "Strikes", "Back", "Godfather", "Pulp", "Fiction", "Inception", "Interstellar",
    "Gladiator", "Titanic", "Avatar", "Way", "Water", "Dune", "Part", "Two", "Blade", "Runner", "Alien",
    "Heat", "Seven", "Fight", "Club", "Memento", "Prestige", "Departed", "Casino", "Joker", "Parasite",
    "Whiplash", "Arrival", "Prisoners", "Sicario", "Drive", "Oppenheimer", "Barbie", "Mission", "Impossible",
    "Fast", "Furious", "John", "Wick", "Chapter", "Top", "Gun", "Maverick", "Spider", "Man", "Home", "Far",
    "From", "Night", "Day", "Last", "First", "Lost", "City", "Shadow", "Storm" };
const char* const MoviePrefixes[]
    = { "TR: ", "TR: ", "EN: ", "4K-TR: ", "|EN| ", "DE - ", "TR | ", "", "", "" };
const char* const Genres[] = { "Aksiyon", "Dram", "Komedi", "Bilim Kurgu", "Korku", "Gerilim", "Macera",
    "Animasyon", "Belgesel", "Romantik", "Suç", "Tarih" };
const char* const People[] = { "Engin Altan Düzyatan", "Haluk Bilginer", "Nurgül Yeşilçay", "Kıvanç Tatlıtuğ",
    "Keanu Reeves", "Cate Blanchett", "Tom Hardy", "Zendaya", "Beren Saat", "Çağatay Ulusoy", "Şener Şen",
    "Türkan Şoray", "Cillian Murphy", "Florence Pugh" };
const char* const PlotWords[] = { "bir", "genç", "kadın", "adam", "şehir", "geçmiş", "sır", "aile", "intikam",
    "yolculuk", "dostluk", "savaş", "aşk", "kayıp", "gerçek", "köy", "İstanbul", "gece", "umut", "the",
    "world", "secret", "journey", "family", "love" };
const char* const Programmes[] = { "Ana Haber Bülteni", "Sabah Kuşağı", "Gün Ortası", "Spor Gündemi",
    "Yerli Dizi", "Belgesel Kuşağı", "Çocuk Saati", "Hava Durumu", "Akşam Sineması", "Canlı Maç: Süper Lig" };

// Draws the language once for the whole title, so the two word lists never mix within one. The
// length lies between minWords and maxWords, both included; maxWords must not be below minWords.
std::string titleWords(Rng& rng, int minWords, int maxWords)
{
    const bool turkish = rng.percent(40);
    const int words = minWords + int(rng.below(std::uint32_t(maxWords - minWords + 1)));
    std::string out;
    for (int i = 0; i < words; ++i) {
        if (i)
            out += ' ';
        out += turkish ? rng.pick(TitleWordsTr) : rng.pick(TitleWordsEn);
    }
    return out;
}

// Upper-cases the ASCII letters, as panels that write names in capitals do
// (their Turkish letters stay as they were typed).
std::string asciiUpper(std::string text)
{
    // Every byte of a multi-byte UTF-8 letter lies outside a-z, so such letters pass through
    // whole: "Kış Uykusu" becomes "Kış UYKUSU".
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Needs at least one word, since the first byte is rewritten afterwards.
std::string sentence(Rng& rng, int words)
{
    std::string out;
    for (int i = 0; i < words; ++i) {
        if (i)
            out += ' ';
        out += rng.pick(PlotWords);
    }
    // Only an ASCII first letter is capitalised. "şehir" starts with a byte outside a-z and stays
    // lower-case, which also keeps its UTF-8 intact.
    out[0] = char(out[0] >= 'a' && out[0] <= 'z' ? out[0] - 'a' + 'A' : out[0]);
    return out + '.';
}

// ---- categories --------------------------------------------------------

enum class Kind { live, vod, series };

// Adult groups have no country: the pointer is null exactly when adult is set, so check the flag
// or the pointer before using it.
struct Group {
    long long id = 0;
    std::string name;
    const Country* country = nullptr;
    bool adult = false;
};

// The categories of one kind for a seed; the lists reuse them for their ids.
std::vector<Group> groupsOf(Kind kind, std::uint32_t seed)
{
    // The result depends on kind and seed alone, which lets the lists recreate the same categories
    // instead of receiving them. The enumerator's value goes into the seed, so reordering Kind
    // changes the generated categories.
    Rng rng(0x58747265616dull ^ (std::uint64_t(seed) << 21) ^ std::uint64_t(kind));
    const int count = kind == Kind::live ? 60 : kind == Kind::vod ? 40 : 30;
    const long long firstId = kind == Kind::live ? 1 : kind == Kind::vod ? 100 : 300;
    std::vector<Group> groups;
    for (int i = 0; i < count; ++i) {
        Group group;
        group.id = firstId + i * (1 + rng.below(3));
        // Puts adult groups at the fixed positions 16, 33 and 50, so live gets three, movies two
        // and series one, whatever the seed.
        if (i % 17 == 16) {
            group.adult = true;
            group.name = rng.pick(AdultGroups);
        } else {
            // Three draws in five take the first country, TR, outright; the others choose among
            // all five, TR included. With even draws that makes about 60 + 8 = 68 percent Turkish
            // groups.
            const Country& country
                = countries()[rng.below(5) < 3 ? 0 : rng.below(std::uint32_t(countries().size()))];
            group.country = &country;
            const char* topic = kind == Kind::live
                ? country.groups[rng.below(std::uint32_t(country.groups.size()))]
                : kind == Kind::vod ? rng.pick(Genres)
                                    : rng.pick(Genres);
            group.name = replaced(rng.pick(GroupForms), country.code) + topic;
            if (kind != Kind::live && rng.percent(30))
                group.name += rng.percent(50) ? " 4K" : " (2024)";
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::string categoriesAnswer(Kind kind, std::uint32_t seed, XtreamStats* stats)
{
    const std::vector<Group> groups = groupsOf(kind, seed);
    std::string out = "[";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i)
            out += ',';
        // The temporary closes its brace at the semicolon, before the next comma or the final
        // bracket is written.
        Object(out)
            .numberText("category_id", groups[i].id)
            .text("category_name", groups[i].name)
            .number("parent_id", 0);
    }
    out += ']';
    if (stats)
        *stats = { int(groups.size()), 0, 0, out.size() };
    return out;
}

// Items of a list come in runs of one category, as panels sort them.
class GroupRuns {
public:
    GroupRuns(Kind kind, std::uint32_t seed)
        : m_groups(groupsOf(kind, seed))
    {
    }

    // Starts a new run of 20 to 319 items when the last one is used up; m_left starts at 0, so the
    // first call draws a group too. It draws from the list's own generator, so run lengths are
    // part of that list's sequence. The reference stays valid while this GroupRuns lives.
    const Group& next(Rng& rng)
    {
        if (m_left == 0) {
            m_current = rng.below(std::uint32_t(m_groups.size()));
            m_left = 20 + int(rng.below(300));
        }
        --m_left;
        return m_groups[m_current];
    }

private:
    std::vector<Group> m_groups;
    std::size_t m_current = 0;
    int m_left = 0;
};

void categoryFields(Object& item, Rng& rng, const Group& group)
{
    // One roll decides both value and form: 0-4 give null, 5-14 an unlisted id, 15-39 the real id
    // as a number, and 40 upwards the real id as a string. So 0.5 percent are null, 1 percent
    // unlisted and 96 percent strings.
    const int roll = int(rng.below(1000));
    if (roll < 5) {
        item.null("category_id"); // panels leave it unset now and then
    } else if (roll < 15) {
        // Gives 9005 to 9014. The highest id groupsOf can hand out is 300 + 29 * 3 = 387, so these
        // can't meet a real one.
        item.numberText("category_id", 9000 + roll); // a category the list does not hold
    } else {
        item.either("category_id", group.id, roll >= 40);
    }
    // The array holds the group's real id even when category_id is null or unlisted.
    item.raw("category_ids", "[" + std::to_string(group.id) + "]");
}

long long addedSeconds(Rng& rng)
{
    // Ranges from 1500000000 to 1719999999, that is from July 2017 to July 2024, and so still fits
    // a signed 32-bit integer.
    return 1500000000 + rng.below(220000000);
}

std::string separatorName(Rng& rng)
{
    return replaced(rng.pick(SeparatorForms), rng.pick(SeparatorWords));
}

// Takes the finished text, closing bracket included, because the byte count is measured here; a
// value in counted.bytes would be overwritten. A null stats is skipped.
std::string finish(std::string out, XtreamStats* stats, const XtreamStats& counted)
{
    if (stats) {
        *stats = counted;
        stats->bytes = out.size();
    }
    return out;
}

} // namespace

std::string xtreamLiveCategories(std::uint32_t seed, XtreamStats* stats)
{
    return categoriesAnswer(Kind::live, seed, stats);
}

std::string xtreamVodCategories(std::uint32_t seed, XtreamStats* stats)
{
    return categoriesAnswer(Kind::vod, seed, stats);
}

std::string xtreamSeriesCategories(std::uint32_t seed, XtreamStats* stats)
{
    return categoriesAnswer(Kind::series, seed, stats);
}

// An entry count of 0 gives "[]". A negative count must not be passed, as it would turn into an
// enormous size in the reserve call.
std::string xtreamLiveStreams(int entries, std::uint32_t seed, XtreamStats* stats)
{
    Rng rng(0x6c697665ull ^ (std::uint64_t(seed) << 13));
    GroupRuns runs(Kind::live, seed);
    XtreamStats counted;
    std::string out;
    // An estimate per entry that spares most regrowth of a large string; a wrong guess costs time
    // or memory but doesn't change the output.
    out.reserve(std::size_t(entries) * 360 + 16);
    out += '[';
    long long streamId = 1000;
    for (int i = 1; i <= entries; ++i) {
        const Group& group = runs.next(rng);
        // Ids rise by 1 to 3 per row, separators included, so they are unique and ascending but
        // have gaps.
        streamId += 1 + rng.below(3);
        std::string name;
        std::string logo;
        // A separator row still uses up an id and belongs to the current group; its logo stays
        // empty, which leads to the placeholder icon further down.
        if (rng.percent(2)) {
            name = separatorName(rng);
            ++counted.separators;
        } else if (group.adult) {
            name = std::string(rng.pick(AdultNames)) + (rng.percent(50) ? " HD" : "");
        } else {
            // Safe to dereference only because the adult branch above has taken the groups without
            // a country.
            const Country& country = *group.country;
            const char* base = country.channels[rng.below(std::uint32_t(country.channels.size()))];
            name = replaced(rng.pick(PrefixForms), country.code) + base + rng.pick(QualityTags);
            // The logo comes from the bare channel name, so "TR: TRT 1 HD" and "TRT 1 4K" share
            // trt.1.png.
            logo = std::string("http://picon.example-cdn.net/logos/") + country.domain + "/" + slug(base)
                + ".png";
        }
        // The comma goes before each row but the first; the line break is plain JSON whitespace.
        if (i > 1)
            out += ",\n";
        // Closes at the end of the loop body, ahead of the next row's comma or the final bracket.
        Object item(out);
        if (!rng.percent(5))
            item.number("num", i);
        item.text("name", name).text("stream_type", "live").either("stream_id", streamId, rng.percent(10));
        // With an empty logo the 8 percent draw is skipped, so rows differ in how many draws they
        // use.
        if (logo.empty() || rng.percent(8))
            item.text("stream_icon", rng.percent(50) ? "" : "logo.png");
        else
            item.text("stream_icon", logo);
        // Unlike the logo, this id is built from the decorated name: "TR: TRT 1 HD" gives
        // "tr.trt.1.hd.tr". Groups without a country end in "xx".
        if (rng.percent(80))
            item.text("epg_channel_id", slug(name) + "." + (group.country ? group.country->domain : "xx"));
        else
            item.null("epg_channel_id");
        item.numberText("added", rng.percent(3) ? 0 : addedSeconds(rng))
            .numberText("is_adult", group.adult ? 1 : 0);
        categoryFields(item, rng, group);
        if (rng.percent(50))
            item.null("custom_sid");
        else
            item.text("custom_sid", "");
        item.number("tv_archive", rng.percent(20) ? 1 : 0).text("direct_source", "");
        item.either("tv_archive_duration", rng.percent(20) ? 3 : 0, rng.percent(50)).text("thumbnail", "");
        ++counted.entries;
    }
    out += ']';
    // Generates the groups once more just to count them, as GroupRuns keeps its copy private.
    counted.categories = int(groupsOf(Kind::live, seed).size());
    return finish(std::move(out), stats, counted);
}

std::string xtreamVodStreams(int entries, std::uint32_t seed, XtreamStats* stats)
{
    Rng rng(0x766f64ull ^ (std::uint64_t(seed) << 15));
    GroupRuns runs(Kind::vod, seed);
    XtreamStats counted;
    std::string out;
    out.reserve(std::size_t(entries) * 440 + 16);
    out += '[';
    long long streamId = 50000;
    for (int i = 1; i <= entries; ++i) {
        const Group& group = runs.next(rng);
        streamId += 1 + rng.below(4);
        std::string name;
        std::string title;
        // Lies between 1950 and 2024 and is drawn for separator rows too, since the year field
        // below may be written for them, next to an empty title.
        const int year = 1950 + int(rng.below(75));
        if (rng.percent(1)) {
            name = separatorName(rng);
            ++counted.separators;
        } else {
            title = titleWords(rng, 1, 4);
            // The title stays bare while the name collects prefix, capitals, year and tag: title
            // "Kış Uykusu" may come with the name "TR: Kış UYKUSU (2014)".
            name = rng.pick(MoviePrefixes) + title;
            if (rng.percent(15))
                name = asciiUpper(std::move(name));
            // Half of the names get "(year)", 15 percent "- year", 10 percent a bare year, and the
            // remaining quarter none.
            const int form = int(rng.below(100));
            if (form < 50)
                name += " (" + std::to_string(year) + ")";
            else if (form < 65)
                name += " - " + std::to_string(year);
            else if (form < 75)
                name += " " + std::to_string(year);
            if (rng.percent(8))
                name += rng.percent(50) ? " 4K" : " [MULTI-SUB]";
        }
        if (i > 1)
            out += ",\n";
        Object item(out);
        item.number("num", i).text("name", name);
        // Newer panels repeat the bare title and the year.
        if (rng.percent(70))
            item.text("title", title).numberText("year", year);
        item.text("stream_type", "movie").either("stream_id", streamId, rng.percent(10));
        const int icon = int(rng.below(100));
        if (icon < 90)
            item.text(
                "stream_icon", "https://image.tmdb.org/t/p/w600_and_h900_bestv2/" + token(rng, 27) + ".jpg");
        else if (icon < 95)
            item.text("stream_icon", "");
        else
            item.null("stream_icon");
        const int rating = int(rng.below(100));
        // Tenths from 10 to 94 give "1.0" to "9.4". Integer arithmetic keeps the text exact and
        // free of locale effects, so it can also go out unquoted as a JSON number through raw().
        const int tenths = 10 + int(rng.below(85));
        const std::string decimal = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        if (rating < 60)
            item.text("rating", decimal);
        else if (rating < 80)
            item.raw("rating", decimal);
        else if (rating < 90)
            item.number("rating", 0);
        else
            item.text("rating", "");
        // Half the rating, cut to one decimal: 73 tenths give 73 / 20 = 3 and 13 / 2 = 6, so
        // "3.6". It is written even when the rating itself is 0 or empty.
        item.raw("rating_5based", std::to_string(tenths / 20) + "." + std::to_string((tenths % 20) / 2));
        item.numberText("added", addedSeconds(rng)).numberText("is_adult", group.adult ? 1 : 0);
        categoryFields(item, rng, group);
        if (rng.percent(3))
            item.null("container_extension");
        else
            item.text("container_extension", rng.percent(60) ? "mkv" : rng.percent(80) ? "mp4" : "avi");
        item.text("custom_sid", "").text("direct_source", "");
        item.either("tmdb", 10000 + rng.below(900000), rng.percent(70)).text("trailer", "");
        ++counted.entries;
    }
    out += ']';
    counted.categories = int(groupsOf(Kind::vod, seed).size());
    return finish(std::move(out), stats, counted);
}

std::string xtreamSeries(int entries, std::uint32_t seed, XtreamStats* stats)
{
    Rng rng(0x736572696573ull ^ (std::uint64_t(seed) << 11));
    GroupRuns runs(Kind::series, seed);
    XtreamStats counted;
    std::string out;
    out.reserve(std::size_t(entries) * 720 + 16);
    out += '[';
    for (int i = 1; i <= entries; ++i) {
        const Group& group = runs.next(rng);
        std::string name;
        if (rng.percent(1)) {
            name = separatorName(rng);
            ++counted.separators;
        } else {
            name = rng.pick(MoviePrefixes) + titleWords(rng, 1, 3);
            if (rng.percent(10))
                name += " (" + std::to_string(1990 + rng.below(35)) + ")";
        }
        const int year = 1990 + int(rng.below(35));
        if (i > 1)
            out += ",\n";
        Object item(out);
        // Series ids simply follow the position, from 7001 upwards, and don't depend on the seed.
        item.number("num", i).text("name", name).either("series_id", 7000 + i, rng.percent(15));
        item.text("cover", "http://img.example-iptv.net/covers/" + token(rng, 16) + ".jpg");
        item.text("plot", sentence(rng, 12 + int(rng.below(20))));
        item.text("cast", std::string(rng.pick(People)) + ", " + rng.pick(People));
        item.text("director", rng.percent(30) ? "" : rng.pick(People));
        item.text("genre",
            std::string(rng.pick(Genres)) + (rng.percent(50) ? std::string(", ") + rng.pick(Genres) : ""));
        // The fixed digits "0" and "1" keep month and day at two digits without padding: months 01
        // to 09, days 10 to 18, so every date exists, such as 2003-07-14.
        const std::string date = std::to_string(year) + "-0" + std::to_string(1 + rng.below(9)) + "-1"
            + std::to_string(rng.below(9));
        // The same date goes out under one of two key spellings, so a reader has to know both.
        if (rng.percent(80))
            item.text("releaseDate", date);
        else
            item.text("release_date", date);
        item.numberText("last_modified", addedSeconds(rng));
        item.either("rating", 1 + rng.below(9), rng.percent(60)).number("rating_5based", 1 + rng.below(4));
        if (rng.percent(70))
            item.raw("backdrop_path",
                "[\"http:\\/\\/img.example-iptv.net\\/backdrops\\/" + token(rng, 16) + ".jpg\"]");
        else
            item.raw("backdrop_path", "[]");
        item.text("youtube_trailer", "").numberText("episode_run_time", 30 + rng.below(60));
        categoryFields(item, rng, group);
        ++counted.entries;
    }
    out += ']';
    counted.categories = int(groupsOf(Kind::series, seed).size());
    return finish(std::move(out), stats, counted);
}

std::string xtreamSeriesInfo(std::uint32_t seed)
{
    Rng rng(0x696e666full ^ seed);
    const std::string title = titleWords(rng, 2, 3);
    std::string out;
    {
        // The inner block ends root's life before the return; otherwise its closing brace could
        // come after the result had already been moved out.
        Object root(out);
        std::string seasons = "[";
        const int seasonCount = 2 + int(rng.below(5));
        for (int s = 1; s <= seasonCount; ++s) {
            if (s > 1)
                seasons += ',';
            Object(seasons)
                .number("season_number", s)
                .text("name", "Sezon " + std::to_string(s))
                .numberText("episode_count", 10);
        }
        seasons += ']';
        root.raw("seasons", seasons);
        {
            std::string info;
            Object(info)
                .text("name", title)
                .text("cover", "http://img.example-iptv.net/covers/" + token(rng, 16) + ".jpg")
                .text("plot", sentence(rng, 30))
                .text("cast", std::string(rng.pick(People)) + ", " + rng.pick(People))
                .text("director", rng.pick(People))
                .text("genre", rng.pick(Genres))
                .text("releaseDate", "2019-09-1" + std::to_string(rng.below(9)))
                .raw("backdrop_path",
                    "[\"http:\\/\\/img.example-iptv.net\\/backdrops\\/" + token(rng, 16) + ".jpg\"]")
                .numberText("rating", 1 + rng.below(9));
            root.raw("info", info);
        }
        // Built by hand because the keys are season numbers and each value is an array, in the
        // form {"1":[...],"2":[...]}.
        std::string episodes = "{";
        // Runs on across the seasons, so episode ids are unique within the whole answer.
        long long id = 900000 + rng.below(1000);
        for (int s = 1; s <= seasonCount; ++s) {
            if (s > 1)
                episodes += ',';
            episodes += "\"" + std::to_string(s) + "\":[";
            const int count = 8 + int(rng.below(9));
            for (int e = 1; e <= count; ++e) {
                if (e > 1)
                    episodes += ',';
                char code[16];
                std::snprintf(code, sizeof code, "S%02dE%02d", s, e);
                std::string info;
                // Finished in its own string first, since raw() below needs the complete object.
                Object(info)
                    .text("movie_image", "http://img.example-iptv.net/stills/" + token(rng, 12) + ".jpg")
                    .text("plot", sentence(rng, 15))
                    .either("duration_secs", 2400 + rng.below(1800), rng.percent(50))
                    .text("duration", "00:4" + std::to_string(rng.below(10)) + ":00")
                    .number("bitrate", 2000 + rng.below(4000));
                Object(episodes)
                    .text("id", std::to_string(++id))
                    .either("episode_num", e, rng.percent(40))
                    .text("title", "TR: " + asciiUpper(title) + " " + code)
                    .text("container_extension", rng.percent(70) ? "mkv" : "mp4")
                    .raw("info", info)
                    .text("custom_sid", "")
                    .numberText("added", addedSeconds(rng))
                    .number("season", s)
                    .text("direct_source", "");
            }
            episodes += ']';
        }
        episodes += '}';
        root.raw("episodes", episodes);
    }
    return out;
}

std::string xtreamShortEpg(std::uint32_t seed)
{
    Rng rng(0x657067ull ^ seed);
    // Starts on a half hour within the 24 hours from 2024-05-01 16:00 UTC.
    long long start = 1714579200 + 1800LL * rng.below(48);
    std::string listings = "[";
    for (int i = 0; i < 4; ++i) {
        // Programmes last 30 to 120 minutes, and each begins where the one before it ended, so the
        // listing has no gaps or overlaps.
        const long long end = start + 1800LL * (1 + rng.below(4));
        if (i)
            listings += ',';
        Object(listings)
            .numberText("id", 40000000 + rng.below(1000000))
            .numberText("epg_id", 12)
            .text("title", base64(rng.pick(Programmes)))
            .text("lang", "tr")
            .text("start", dateTime(start))
            .text("end", dateTime(end))
            .text("description", base64(sentence(rng, 10)))
            .text("channel_id", "trt1.tr")
            .numberText("start_timestamp", start)
            .numberText("stop_timestamp", end);
        start = end;
    }
    listings += ']';
    std::string out;
    Object(out).raw("epg_listings", listings);
    return out;
}

bool writeXtreamCorpus(const std::string& folder, int entries, std::uint32_t seed, std::string* error)
{
    // All eight answers are generated before the first file is opened, so they are in memory
    // together; with large entry counts that sets the peak.
    const std::pair<const char*, std::string> files[] = {
        { "get_live_categories", xtreamLiveCategories(seed) },
        { "get_live_streams", xtreamLiveStreams(entries, seed) },
        { "get_vod_categories", xtreamVodCategories(seed) },
        { "get_vod_streams", xtreamVodStreams(entries, seed) },
        { "get_series_categories", xtreamSeriesCategories(seed) },
        { "get_series", xtreamSeries(entries, seed) },
        { "get_series_info", xtreamSeriesInfo(seed) },
        { "get_short_epg", xtreamShortEpg(seed) },
    };
    for (const auto& [action, body] : files) {
        const std::string path = folder + "/" + action + ".json";
        // The folder must already exist, since fopen creates no directories. An existing file is
        // replaced, and binary mode keeps line breaks as single bytes on every platform.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            if (error)
                *error = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
        // fclose comes first in the condition so that the file is closed even after a short write;
        // its result matters too, because buffered data may fail only when flushed. The first
        // failure ends the run and leaves the files written so far in place.
        if (std::fclose(file) != 0 || !written) {
            if (error)
                *error = "writing " + path + " failed";
            return false;
        }
    }
    return true;
}

} // namespace orvia::corpus
