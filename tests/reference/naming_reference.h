#pragma once

#include "core/naming.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <string_view>

// Reference implementation of name normalisation and search folding,
// used only by the tests and the fuzzer to check the hand-written
// matchers of src/app/core/naming.cpp.
//
// It is a plain transcription: the patterns exactly as the name rules write them
// (ECMAScript syntax; the quality pattern with its one mend, "FHD\+?"),
// translated mechanically to PCRE2 by `translate`, and the algorithm steps in
// the rules' order on QString. It is slow and allocates freely.
namespace orvia::reference {

namespace patterns {
inline constexpr QStringView Separator
    = u"^\\s*([#=\\-\\*~_\u2022|]{3,}).*\\1?\\s*$|^\\s*[#=\\-\\*~_\u2022]{3,}";
inline constexpr QStringView Adult
    = u"\\b(xxx|adult|18\\s*\\+|\\+\\s*18|yetiskin|erotik|porn)"; // case-insensitive
// The rules write "FHD|HD\+?"; the mend makes it "FHD\+?|HD\+?" so "FHD+" keeps its F.
inline constexpr QStringView Quality
    = u"(?:\\s*[\\(\\[]?\\s*(?:UHD|4K|8K|FHD\\+?|HD\\+?|SD|HEVC|H\\.?265|H\\.?264|"
      u"1080P|720P|2160P|50FPS|60FPS|RAW|YEDEK|BACKUP)\\s*[\\)\\]]?)+\\s*$"; // case-insensitive
inline constexpr QStringView Prefix = u"^\\s*[\\|\\[\\(]?\\s*([A-Za-z]{2,4})\\s*(?:[\\|\\]\\):]|\\s-\\s)\\s*";
inline constexpr QStringView Year = u"[\\s\\-\\(\\[]*((?:19|20)\\d{2})[\\)\\]]?\\s*$";
// Step 5 of parseName.
inline constexpr QStringView Edges = u"^[\\s\\-\\|:]+|[\\s\\-\\|:]+$";
// Step 4 of parseName ("every run of whitespace") and trimming.
inline constexpr QStringView WhitespaceRun = u"\\s+";
inline constexpr QStringView Trim = u"^\\s+|\\s+$";
// smartCase step 1 (Unicode mode) and step 4.
inline constexpr QStringView NonLetter = u"[^\\p{L}]";
inline constexpr QStringView Digit = u"\\d";
// foldForSearch step 3.
inline constexpr QStringView NonAlphanumericRun = u"[^a-z0-9]+";
} // namespace patterns

// Translates a non-Unicode ECMAScript pattern to PCRE2 with the same meaning:
// "\s" becomes the explicit class of the White_Space characters plus U+FEFF,
// "\d", "\w" and "\b" their ASCII forms, "." excludes the ECMAScript line
// terminators, "$" becomes "\z" (PCRE2's "$" also matches before a final
// newline), and with `caseInsensitive` every ASCII letter becomes a class of
// both its cases (ECMAScript's non-Unicode case folding never pairs an ASCII
// letter with a non-ASCII one, unlike PCRE2's caseless UTF mode, which would
// pair "k" with U+212A KELVIN SIGN). A pattern in Unicode mode (`unicode`)
// keeps "\p{...}".
QString translate(QStringView ecmaScript, bool caseInsensitive = false, bool unicode = false);

// The compiled patterns.
const QRegularExpression& separatorPattern();
const QRegularExpression& adultPattern();
const QRegularExpression& qualityPattern();
const QRegularExpression& prefixPattern();
const QRegularExpression& yearPattern();

// PCRE2 gives up (and QRegularExpression then reports no match, silently)
// when backtracking passes its match limit. Only the quality pattern can get
// there: on many tags with long whitespace runs between them, its three "\s*"
// per gap split each run in quadratically many ways, and a failure later on
// tries them all. The reference checks every quality match against the same
// pattern with possessive "\s*+", which accepts exactly the same texts (the
// element after each "\s*" never starts with whitespace, so giving whitespace
// back never helps) without that backtracking; when the two disagree the
// engine gave up, and this flag is set until cleared.
bool engineGaveUp();
void clearEngineGaveUp();

// Removes whitespace (White_Space plus U+FEFF) from both ends.
QString trimmed(const QString& text);
// Unicode default case conversion: QString::toUpper; QString::toLower plus
// the Final_Sigma condition (Unicode 3.13, table 3-17), which Qt leaves out.
QString defaultUpper(const QString& text);
QString defaultLower(const QString& text);

// Decodes bytes as the UTF-8 forms read them (invalid sequences as U+FFFD)
// and keeps a leading U+FEFF, which QString::fromUtf8 drops as a byte-order mark.
QString fromUtf8Form(std::string_view bytes);
// The QString form of a result of the UTF-8 forms.
ParsedName fromUtf8Form(const ParsedNameUtf8& parsed);
Title fromUtf8Form(const TitleUtf8& title);

ParsedName parseName(const QString& raw, bool stripQuality = true);
Title parseTitle(const QString& raw);
QString smartCase(const QString& text);
QString upperTr(const QString& text);
QString lowerTr(const QString& text);
bool isSeparatorName(const QString& text);
bool looksAdult(const QString& text);
QString foldForSearch(const QString& text);

} // namespace orvia::reference
