/*
 * Turns raw names into a prefix, quality tag, year and display name, and into search keys, by
 * running regular expressions over QString. Each pattern passes through translate and checked
 * once, on first use, and then stays in a function-local static. parseTitle builds on parseName,
 * which cuts the prefix, then the quality tag, tidies the rest and hands it to smartCase;
 * looksAdult also tries the output of foldForSearch. The one piece of state that changes between
 * calls is gaveUp, set by parseName and therefore also by parseTitle. The fromUtf8Form overloads
 * stand apart and bring UTF-8 results into the same QString types, so that both kinds can be
 * compared.
 */
#include "naming_reference.h"

#include "core/utf8.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <array>

namespace orvia::reference {

namespace {

// Unicode White_Space plus U+FEFF, as the body of a character class.
constexpr QStringView WhitespaceClassBody = u"\\x{9}-\\x{D}\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                                            u"\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";
// Without brackets, like the whitespace body, so that translate can put it inside a class that is
// already open or wrap it in one of its own.
constexpr QStringView WordClassBody = u"A-Za-z0-9_";
constexpr QStringView WordBoundary
    = u"(?:(?<=[A-Za-z0-9_])(?![A-Za-z0-9_])|(?<![A-Za-z0-9_])(?=[A-Za-z0-9_]))";
constexpr QStringView AnyButLineTerminator = u"[^\\n\\r\\x{2028}\\x{2029}]";

// An invalid pattern would match nothing, silently: stop instead.
QRegularExpression checked(const QString& pattern)
{
    QRegularExpression re(pattern);
    if (!re.isValid())
        qFatal("reference pattern %s: %s", qPrintable(pattern), qPrintable(re.errorString()));
    return re;
}

// The flags only steer translate. No pattern option is set on the expression, so
// case-insensitivity lives entirely in the pattern text.
QRegularExpression compile(QStringView ecmaScript, bool caseInsensitive = false, bool unicode = false)
{
    return checked(translate(ecmaScript, caseInsensitive, unicode));
}

const QRegularExpression& whitespaceRun()
{
    static const QRegularExpression re = compile(patterns::WhitespaceRun);
    return re;
}

QString codePointAt(const QString& text, qsizetype i)
{
    // An unpaired surrogate comes back as a single unit, so the result is never empty for a valid
    // index and a caller that advances by its size always moves on.
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    return text.mid(i, pair ? 2 : 1);
}

qsizetype codePointCount(const QString& text)
{
    return text.toUcs4().size();
}

QString fromCodePoint(char32_t c)
{
    // Not QString::fromUcs4, which drops U+FEFF as a byte-order mark.
    QString out;
    // QChar holds 16 bits, so a larger code point needs two: U+1F600 becomes D83D DE00.
    if (c > 0xFFFF) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
    return out;
}

} // namespace

QString translate(QStringView source, bool caseInsensitive, bool unicode)
{
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == u'\\') {
            Q_ASSERT(i + 1 < source.size());
            const QChar e = source.at(++i);
            if (e == u's') {
                // Inside an open class only the body is added, because a second pair of brackets
                // would end the class early.
                out += inClass ? WhitespaceClassBody.toString()
                               : u'[' + WhitespaceClassBody.toString() + u']';
            } else if (e == u'd') {
                out += inClass ? QStringLiteral("0-9") : QStringLiteral("[0-9]");
            } else if (e == u'w') {
                out += inClass ? WordClassBody.toString() : u'[' + WordClassBody.toString() + u']';
            } else if (e == u'b') {
                Q_ASSERT(!inClass);
                out += WordBoundary;
            } else if (e == u'p' || e == u'P') {
                Q_ASSERT(unicode);
                // Copies the property name through its closing brace unchanged and leaves i on the
                // brace, so the letters of the name are never taken for pattern letters.
                const qsizetype close = source.indexOf(u'}', i);
                out += u'\\' + source.mid(i, close - i + 1).toString();
                i = close;
            } else {
                // A back-reference or an escaped syntax character: PCRE2 reads both alike.
                Q_ASSERT(e.isDigit() || (e.unicode() < 0x80 && !e.isLetter()));
                out += u'\\';
                out += e;
            }
            continue;
        }
        if (inClass) {
            // The case expansion below writes a bracketed pair, which cannot stand inside a class.
            // A caseless pattern with bare letters in a class would silently stay case-sensitive
            // there, so it is refused.
            Q_ASSERT_X(
                !(caseInsensitive && c.isLetter()), "translate", "letters in classes of caseless patterns");
            // Only a bare bracket gets here. An escaped one was consumed by the branch above and
            // does not close the class.
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            if (i + 1 < source.size() && source.at(i + 1) == u'^')
                out += source.at(++i);
        } else if (c == u'.') {
            out += AnyButLineTerminator;
        } else if (c == u'$') {
            out += QStringLiteral("\\z");
        } else if (caseInsensitive && c.unicode() < 0x80 && c.isLetter()) {
            // "HD\+?" becomes "[hH][dD]\+?"; digits and punctuation pass through as they are.
            out += u'[';
            out += c.toLower();
            out += c.toUpper();
            out += u']';
        } else {
            out += c;
        }
    }
    Q_ASSERT(!inClass);
    return out;
}

const QRegularExpression& separatorPattern()
{
    static const QRegularExpression re = compile(patterns::Separator);
    return re;
}

const QRegularExpression& adultPattern()
{
    static const QRegularExpression re = compile(patterns::Adult, true);
    return re;
}

const QRegularExpression& qualityPattern()
{
    static const QRegularExpression re = compile(patterns::Quality, true);
    return re;
}

const QRegularExpression& prefixPattern()
{
    static const QRegularExpression re = compile(patterns::Prefix);
    return re;
}

namespace {

bool gaveUp = false;

const QRegularExpression& possessiveQualityPattern()
{
    static const QRegularExpression re = [] {
        const QString whitespace = u'[' + WhitespaceClassBody.toString() + u']';
        QString pattern = translate(patterns::Quality, true);
        // Works on the translated text, so the search string must match what translate emits for
        // "\s" outside a class, character for character. If that output changes, this replacement
        // finds nothing and the check would run the same pattern twice.
        pattern.replace(whitespace + u'*', whitespace + QStringLiteral("*+"));
        return checked(pattern);
    }();
    return re;
}

} // namespace

bool engineGaveUp()
{
    return gaveUp;
}
// parseName sets the flag but never resets it, so clear it before the calls whose outcome is to be
// judged.
void clearEngineGaveUp()
{
    gaveUp = false;
}

const QRegularExpression& yearPattern()
{
    static const QRegularExpression re = compile(patterns::Year);
    return re;
}

QString trimmed(const QString& text)
{
    static const QRegularExpression re = compile(patterns::Trim);
    QString out = text;
    out.replace(re, QString());
    return out;
}

QString defaultUpper(const QString& text)
{
    return text.toUpper();
}

QString defaultLower(const QString& text)
{
    // Final_Sigma: C is preceded by a sequence consisting of a cased letter
    // and then zero or more case-ignorable characters, and C is not followed
    // by a sequence consisting of zero or more case-ignorable characters and
    // then a cased letter.
    // Property names in lower case: PCRE2 folds them with the C library, and
    // under a Turkish locale "I" does not fold to "i".
    static const QRegularExpression before = checked(QStringLiteral("\\p{cased}\\p{case_ignorable}*\\z"));
    static const QRegularExpression after = checked(QStringLiteral("\\A\\p{case_ignorable}*\\p{cased}"));
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QString c = codePointAt(text, i);
        if (c == QChar(0x3A3)) {
            // Both tests look at the original text around the sigma, not at the output so far. In
            // "ΣΑΣ" the first has no cased letter before it and becomes U+03C3, the last has one
            // before and none after and becomes U+03C2: "σας".
            const bool final
                = before.match(text.left(i)).hasMatch() && !after.match(text.mid(i + 1)).hasMatch();
            out += QChar(final ? 0x3C2 : 0x3C3);
        } else {
            out += c.toLower();
        }
        i += c.size();
    }
    return out;
}

ParsedName parseName(const QString& raw, bool stripQuality)
{
    static const QRegularExpression edges = compile(patterns::Edges);
    ParsedName result;

    // 1.
    const QString rawTrimmed = trimmed(raw);
    // The trimmed input is kept for step 6, which returns to it when nothing else is left. "TR:
    // ---" loses "TR: " and then its dashes, so the name is made from the whole text again, while
    // the prefix stays set to "TR".
    QString text = rawTrimmed;

    // 2.
    const QRegularExpressionMatch prefix = prefixPattern().match(text);
    if (prefix.hasMatch()) {
        const QString letters = prefix.captured(1);
        // The pattern accepts both cases, so capitals are checked here: "TR: Star" gives prefix
        // "TR" and leaves "Star", while "Tr: Star" stays whole. A prefix with nothing after it,
        // such as "TR:", is kept as the name.
        if (letters == defaultUpper(letters) && prefix.capturedEnd(0) < text.size()) {
            result.prefix = letters;
            text = text.mid(prefix.capturedEnd(0));
        }
    }

    // 3.
    if (stripQuality) {
        const QRegularExpressionMatch quality = qualityPattern().match(text);
        const QRegularExpressionMatch check = possessiveQualityPattern().match(text);
        // A missing match has start -1, so both conditions together catch a lost match and a
        // shifted one. The result below still comes from the plain pattern; the check only raises
        // the flag.
        if (quality.hasMatch() != check.hasMatch() || quality.capturedStart(0) != check.capturedStart(0))
            gaveUp = true;
        // A match at 0 would leave no name, so "HD" alone remains a name. "Star [HD] H.265"
        // matches from 4, giving quality "HD H.265" and the text "Star".
        if (quality.hasMatch() && quality.capturedStart(0) > 0) {
            QString tag = quality.captured(0);
            for (const QChar bracket : { u'(', u')', u'[', u']' })
                tag.remove(bracket);
            tag = trimmed(tag);
            tag.replace(whitespaceRun(), QStringLiteral(" "));
            result.quality = defaultUpper(tag);
            text = text.left(quality.capturedStart(0));
        }
    }

    // 4.
    text.replace(whitespaceRun(), QStringLiteral(" "));
    // 5.
    text.replace(edges, QString());
    // 6.
    if (text.isEmpty())
        text = rawTrimmed;
    // 7.
    result.name = smartCase(text);
    return result;
}

Title parseTitle(const QString& raw)
{
    // The quality has to go first, because the year is only found at the end: "Dune (2021) 4K"
    // becomes "Dune (2021)", then "Dune" with year 2021. A prefix is cut off too, but is not
    // carried into the title.
    const ParsedName parsed = parseName(raw, true);
    Title title;
    const QRegularExpressionMatch year = yearPattern().match(parsed.name);
    // A name that is nothing but a year, such as "2012", matches at 0 and stays the name, with no
    // year set.
    if (year.hasMatch() && year.capturedStart(0) > 0) {
        title.year = year.captured(1).toInt();
        title.name = trimmed(parsed.name.left(year.capturedStart(0)));
    } else {
        title.name = parsed.name;
    }
    title.quality = parsed.quality;
    return title;
}

QString smartCase(const QString& text)
{
    static const QRegularExpression nonLetter = compile(patterns::NonLetter, false, true);
    static const QRegularExpression digit = compile(patterns::Digit);
    // Compared with whole words exactly, so "BBC" keeps its capitals but "BBC:" becomes "Bbc:".
    static const QStringList kept
        = { QStringLiteral("VIP"), QStringLiteral("PPV"), QStringLiteral("UHD"), QStringLiteral("FHD"),
              QStringLiteral("HEVC"), QStringLiteral("XXX"), QStringLiteral("USA"), QStringLiteral("BBC"),
              QStringLiteral("CNN"), QStringLiteral("MTV"), QStringLiteral("HBO"), QStringLiteral("NBA"),
              QStringLiteral("NFL"), QStringLiteral("UFC"), QStringLiteral("EPG"), QStringLiteral("VOD") };
    Q_ASSERT(kept.size() == 16);

    // 1.
    QString letters = text;
    letters.remove(nonLetter);
    // Text without letters would pass the all-capitals test below, so it leaves here; mixed-case
    // text leaves there, unchanged.
    if (letters.isEmpty())
        return text;
    // 2.
    if (letters != upperTr(letters))
        return text;
    // 3.
    const bool turkish = text.contains(QChar(0x130));
    // 4. "Characters" are code points.
    QStringList words = text.split(u' ');
    for (QString& word : words) {
        // "SHOW TV" becomes "Show TV". The length test also skips the empty words that split
        // yields for doubled spaces, which codePointAt below could not index.
        if (codePointCount(word) <= 2 || word.contains(digit) || kept.contains(word))
            continue;
        const QString first = codePointAt(word, 0);
        const QString rest = word.mid(first.size());
        word = first + (turkish ? lowerTr(rest) : defaultLower(rest));
    }
    // 5.
    return words.join(u' ');
}

QString upperTr(const QString& text)
{
    QString out = text;
    // Both replacements must precede the default mapping, which would turn the dotted "i" into a
    // plain "I".
    out.replace(u'i', QChar(0x130));
    out.replace(QChar(0x131), u'I');
    return defaultUpper(out);
}

QString lowerTr(const QString& text)
{
    QString out = text;
    // Done before the default mapping, which would make "I" a dotted "i" and U+0130 an "i"
    // followed by a combining dot.
    out.replace(u'I', QChar(0x131));
    out.replace(QChar(0x130), u'i');
    return defaultLower(out);
}

bool isSeparatorName(const QString& text)
{
    return separatorPattern().match(text).hasMatch();
}

bool looksAdult(const QString& text)
{
    // Both forms are needed: folding turns "18+" into "18" and loses the plus sign, while
    // "Yetişkin" matches only once folded to "yetiskin".
    return adultPattern().match(text).hasMatch() || adultPattern().match(foldForSearch(text)).hasMatch();
}

QString foldForSearch(const QString& text)
{
    static const QRegularExpression nonAlphanumeric = compile(patterns::NonAlphanumericRun);
    static const QHash<char32_t, QString> table = [] {
        const std::array<std::pair<QStringView, QStringView>, 10> rows { {
            { u"\u0130I\u0131\u00CE\u00EE\u00CD\u00ED", u"i" },
            { u"\u015E\u015F", u"s" },
            { u"\u011E\u011F", u"g" },
            { u"\u00DC\u00FC\u00DB\u00FB\u00DA\u00FA\u00D9\u00F9", u"u" },
            { u"\u00D6\u00F6\u00D3\u00F3\u00D2\u00F2", u"o" },
            { u"\u00C7\u00E7", u"c" },
            { u"\u00C2\u00E2\u00C4\u00E4\u00C0\u00E0\u00C1\u00E1\u00C3\u00E3", u"a" },
            { u"\u00C9\u00E9\u00C8\u00E8\u00CA\u00EA\u00CB\u00EB\u018F\u0259", u"e" },
            { u"\u00D1\u00F1", u"n" },
            { u"\u00DF", u"ss" },
        } };
        QHash<char32_t, QString> map;
        for (const auto& [characters, replacement] : rows) {
            // Walks UTF-16 units, so a character above U+FFFF in a row would be entered as two
            // surrogate keys that no code point lookup finds.
            for (const QChar c : characters)
                map.insert(c.unicode(), replacement.toString());
        }
        // A character listed twice would overwrite its earlier entry and make the count fall
        // short.
        Q_ASSERT(map.size() == 50);
        return map;
    }();

    // 1. and 2.
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const auto it = table.constFind(c);
        // The table comes before toLower, so U+0130 gives a bare "i" without a combining dot that
        // step 3 would turn into a space. "ŞOK-TV 2" folds to "sok tv 2"; letters that end up
        // outside a-z, such as Cyrillic ones, become spaces.
        out += it != table.constEnd() ? *it : fromCodePoint(c).toLower();
    }
    // 3.
    out.replace(nonAlphanumeric, QStringLiteral(" "));
    return trimmed(out);
}

QString fromUtf8Form(std::string_view bytes)
{
    QString out;
    for (std::size_t i = 0; i < bytes.size();) {
        // decode moves i past the bytes it read; the loop has no other increment.
        const char32_t c = utf8::decode(bytes, i);
        if (c > 0xFFFF) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

ParsedName fromUtf8Form(const ParsedNameUtf8& parsed)
{
    ParsedName out { fromUtf8Form(parsed.name), std::nullopt, std::nullopt };
    // An absent part stays nullopt rather than an empty string, as in parseName, so that the two
    // results compare equal.
    if (parsed.hasPrefix())
        out.prefix = fromUtf8Form(parsed.prefix);
    if (parsed.hasQuality())
        out.quality = fromUtf8Form(parsed.quality);
    return out;
}

Title fromUtf8Form(const TitleUtf8& title)
{
    Title out { fromUtf8Form(title.name), std::nullopt, std::nullopt };
    // The UTF-8 form marks a missing year with 0, which becomes nullopt here.
    if (title.year != 0)
        out.year = title.year;
    if (!title.quality.empty())
        out.quality = fromUtf8Form(title.quality);
    return out;
}

} // namespace orvia::reference
