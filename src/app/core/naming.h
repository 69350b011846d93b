#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Name cleaning and search folding for provider names.
//
// Every function exists in two forms: a UTF-8 form on std::string_view that
// the parsers call on hundreds of thousands of names (hand-written matchers, no
// regular expressions, no allocation once the scratch buffers are warm), and a
// QString convenience form built on it. Invalid UTF-8 is read as U+FFFD.
//
// "Whitespace" everywhere means the Unicode White_Space characters plus U+FEFF.
//
// Casing (other than upperTr/lowerTr's Turkish replacements) is the Unicode
// default, independent of the locale: full mappings (ß upper-cases to SS, so a
// word with ß is not all capitals; İ lower-cases to i + U+0307), and when a
// text is lower-cased, Σ becomes ς at the end of a word (Final_Sigma), which
// QString::toLower leaves out. Characters are code points throughout: "at most
// two characters" in smartCase counts code points, not UTF-16 units.
//
// The QString forms convert an unpaired surrogate to U+FFFD and keep a
// leading U+FEFF (QString::fromUtf8 would drop it as a byte-order mark).
namespace orvia {

struct ParsedName {
    QString name;
    std::optional<QString> prefix;
    std::optional<QString> quality;
    friend bool operator==(const ParsedName&, const ParsedName&) = default;
};

struct Title {
    QString name;
    std::optional<int> year;
    std::optional<QString> quality;
    friend bool operator==(const Title&, const Title&) = default;

    static Title parse(const QString& raw);
};

ParsedName parseName(const QString& raw, bool stripQuality = true);
QString smartCase(const QString& text);
QString upperTr(const QString& text);
QString lowerTr(const QString& text);
bool isSeparatorName(const QString& text);
bool looksAdult(const QString& text);
QString foldForSearch(const QString& text);

// ---- UTF-8 forms -------------------------------------------------------

// Output buffers reused from call to call; views returned by the functions
// below point into the raw input or into these buffers and stay valid until
// the next call with the same scratch (so the raw input must not point into
// the scratch itself).
struct NameScratch {
    std::string name;
    std::string quality;
    std::string work;
};

struct ParsedNameUtf8 {
    std::string_view name;
    std::string_view prefix; // empty when there is none (a prefix has 2 to 4 letters)
    std::string_view quality; // empty when there is none
    [[nodiscard]] bool hasPrefix() const { return !prefix.empty(); }
    [[nodiscard]] bool hasQuality() const { return !quality.empty(); }
};

struct TitleUtf8 {
    std::string_view name;
    int year = 0; // 0 when the name has no year
    std::string_view quality; // empty when there is none
};

ParsedNameUtf8 parseNameUtf8(std::string_view raw, bool stripQuality, NameScratch& scratch);
TitleUtf8 parseTitleUtf8(std::string_view raw, NameScratch& scratch);
// Appends the folded form of `text` to `out`.
void foldForSearchUtf8(std::string_view text, std::string& out);
// Writes the folded form of `text` to `out`, which has room for
// 2 * text.size() bytes (the most a folded text takes), and returns its size.
std::size_t foldForSearchUtf8(std::string_view text, char* out);
bool isSeparatorNameUtf8(std::string_view text);
bool looksAdultUtf8(std::string_view text);
// Returns `text` itself when smartCase leaves it unchanged, else a view of
// `out` (overwritten); `text` must not point into `out`.
std::string_view smartCaseUtf8(std::string_view text, std::string& out);
// Append upperTr / lowerTr of `text` to `out`.
void upperTrUtf8(std::string_view text, std::string& out);
void lowerTrUtf8(std::string_view text, std::string& out);

} // namespace orvia
