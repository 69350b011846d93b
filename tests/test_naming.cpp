// Name normalisation and search folding : the hand-written matchers
// of core/naming.cpp, through their QString and UTF-8 forms, against the
// rules' edge cases and against the QRegularExpression reference in
// tests/reference/.

#include "core/naming.h"
#include "core/utf8.h"
#include "reference/naming_reference.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

using namespace orvia;

// ---- Allocation counting (for "no heap allocation once the scratch is warm") --

namespace {
// Kept per thread, so allocations made by other threads are neither counted nor raced with. Both
// variables start as constants, which makes them usable by allocations that happen before main().
thread_local bool countAllocations = false;
thread_local long allocations = 0;
} // namespace

// Replaces the global operator for the whole program, so strings and vectors inside the tested
// code are counted too. Memory taken directly with malloc is not seen.
void* operator new(std::size_t size)
{
    if (countAllocations)
        ++allocations;
    // malloc(0) may return null, which would look like a failure here. Asking for one byte keeps
    // the promise that new returns a usable pointer or throws.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc and has to go back through free, so the two
// deletes must stay together with it.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// ---- Conversions and descriptions -------------------------------------------

// Reads bytes the way the UTF-8 forms do (invalid sequences as U+FFFD, one
// byte each) and writes them back as valid UTF-8.
std::string sanitize(std::string_view bytes)
{
    std::string out;
    // The loop has no step of its own because decode() moves i past what it read: a whole
    // character, or one byte of an invalid sequence.
    for (std::size_t i = 0; i < bytes.size();)
        utf8::append(out, utf8::decode(bytes, i));
    return out;
}

// Valid text survives the round trip unchanged. An invalid byte grows into the three bytes EF BF
// BD and makes the comparison fail, while a U+FFFD that was properly encoded in the input stays
// equal.
bool isValidUtf8(std::string_view bytes)
{
    return sanitize(bytes) == bytes;
}

// UTF-8 to QString without dropping a leading U+FEFF.
QString qs(std::string_view bytes)
{
    return reference::fromUtf8Form(bytes);
}

// Test texts are UTF-8 literals; unlike QString::fromUtf8 this keeps a leading U+FEFF.
QString u8(const char* text)
{
    return qs(text);
}

// The length is passed explicitly, so a NUL inside a name reaches the UTF-8 functions instead of
// cutting the text short.
std::string bytesOf(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

QString escaped(const QString& text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out += QChar(char16_t(c));
        else
            out += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
    }
    return out;
}

// Turns a result into one line such as "name=Trt 1; prefix=TR; quality=HD", so all implementations
// and the tables can be compared as text. An absent part is left out, while a part that is present
// but empty would still print its label; the two cases do not compare equal.
QString describe(const ParsedName& p)
{
    QString out = QStringLiteral("name=") + p.name;
    if (p.prefix)
        out += QStringLiteral("; prefix=") + *p.prefix;
    if (p.quality)
        out += QStringLiteral("; quality=") + *p.quality;
    return out;
}

// Same idea for titles, with the year before the quality: "name=Dune; year=2021; quality=4K".
QString describe(const Title& t)
{
    QString out = QStringLiteral("name=") + t.name;
    if (t.year)
        out += QStringLiteral("; year=%1").arg(*t.year);
    if (t.quality)
        out += QStringLiteral("; quality=") + *t.quality;
    return out;
}

QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// ---- The operations, three ways -----------------------------------------------

const QStringList Operations = { QStringLiteral("parseName"), QStringLiteral("parseNameKeepQuality"),
    QStringLiteral("title"), QStringLiteral("smartCase"), QStringLiteral("upperTr"),
    QStringLiteral("lowerTr"), QStringLiteral("fold"), QStringLiteral("adult"), QStringLiteral("separator") };

// The first of three runners that take the same operation name and return the same form of text. A
// name added to Operations needs a branch in each of them, since an unknown one ends the program.
QString runQString(const QString& op, const QString& input)
{
    if (op == u"parseName")
        return describe(parseName(input));
    // With false the quality stays in the name: "FOX HD (YEDEK)" gives "Fox HD (yedek)" and no
    // quality part.
    if (op == u"parseNameKeepQuality")
        return describe(parseName(input, false));
    if (op == u"title")
        return describe(Title::parse(input));
    if (op == u"smartCase")
        return smartCase(input);
    if (op == u"upperTr")
        return upperTr(input);
    if (op == u"lowerTr")
        return lowerTr(input);
    if (op == u"fold")
        return foldForSearch(input);
    if (op == u"adult")
        return describe(looksAdult(input));
    if (op == u"separator")
        return describe(isSeparatorName(input));
    qFatal("unknown operation");
}

QString runUtf8(const QString& op, std::string_view input)
{
    // One scratch serves all calls, as it would in a long import. Anything a previous name left
    // behind would show up as a wrong result for the next.
    static NameScratch scratch;
    // The result is turned into QStrings at once, while the bytes its views may point to are still
    // unchanged.
    if (op == u"parseName")
        return describe(reference::fromUtf8Form(parseNameUtf8(input, true, scratch)));
    if (op == u"parseNameKeepQuality")
        return describe(reference::fromUtf8Form(parseNameUtf8(input, false, scratch)));
    if (op == u"title")
        return describe(reference::fromUtf8Form(parseTitleUtf8(input, scratch)));
    // The buffer starts with old content on purpose: smartCaseUtf8() has to give the right text
    // whatever the buffer held before.
    std::string out = "previous";
    if (op == u"smartCase")
        return qs(smartCaseUtf8(input, out));
    // Cleared because the whole buffer is read as the result below, and the old content must not
    // be part of it.
    out.clear();
    if (op == u"upperTr") {
        upperTrUtf8(input, out);
        return qs(out);
    }
    if (op == u"lowerTr") {
        lowerTrUtf8(input, out);
        return qs(out);
    }
    if (op == u"fold") {
        // Folding has to append to the caller's text and not replace it. The marker must still be
        // in front afterwards; it is then cut off, so only the folded part is compared.
        out = "kept|";
        foldForSearchUtf8(input, out);
        if (out.compare(0, 5, "kept|") != 0)
            return QStringLiteral("<fold did not append>");
        return qs(std::string_view(out).substr(5));
    }
    if (op == u"adult")
        return describe(looksAdultUtf8(input));
    if (op == u"separator")
        return describe(isSeparatorNameUtf8(input));
    qFatal("unknown operation");
}

// The reference runner gives the answer the other two are measured against. The namespace is
// spelled out in each call because the reference functions share most of their names with the
// tested ones.
QString runReference(const QString& op, const QString& input)
{
    namespace ref = orvia::reference;
    if (op == u"parseName")
        return describe(ref::parseName(input));
    if (op == u"parseNameKeepQuality")
        return describe(ref::parseName(input, false));
    if (op == u"title")
        return describe(ref::parseTitle(input));
    if (op == u"smartCase")
        return ref::smartCase(input);
    if (op == u"upperTr")
        return ref::upperTr(input);
    if (op == u"lowerTr")
        return ref::lowerTr(input);
    if (op == u"fold")
        return ref::foldForSearch(input);
    if (op == u"adult")
        return describe(ref::looksAdult(input));
    if (op == u"separator")
        return describe(ref::isSeparatorName(input));
    qFatal("unknown operation");
}

// Above U+FFFF a character needs two UTF-16 units: U+10400 becomes D801 DC00. Callers must not
// pass a surrogate, which would produce ill-formed text; the loops over all code points skip them
// for this reason.
QString fromCodePoint(char32_t c)
{
    QString out;
    if (c > 0xFFFF) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
    return out;
}

// ---- Generator of realistic and hostile names -----------------------------------

class NameGenerator {
public:
    // A fixed seed makes a failure repeatable on the same standard library. The distribution used
    // in below() may differ between libraries, so the names can too.
    explicit NameGenerator(std::uint32_t seed)
        : m_rng(seed)
    {
    }

    // A name as providers send them.
    QString typical()
    {
        // About a third of the names get a prefix, nearly half a quality and a tenth a year.
        // Adding or reordering a draw changes all later names of a given seed.
        QString name;
        if (chance(35))
            name += pick(Prefixes);
        name += pick(Bodies);
        if (chance(45))
            name += pick(Qualities);
        if (chance(10))
            name += pick(Years);
        return name;
    }

    // Anything: names assembled from parts, then mutated, or random text.
    QString any()
    {
        QString name;
        // Six in ten names are glued together from parts, two are typical ones and two are random
        // text of 0 to 23 characters. All three kinds go through mutate().
        const int kind = below(10);
        if (kind < 6) {
            const int parts = 1 + below(4);
            for (int i = 0; i < parts; ++i) {
                // Two of the eight cases lead to a body, so bodies come up twice as often as any
                // other part.
                switch (below(8)) {
                case 0:
                    name += pick(Prefixes);
                    break;
                case 1:
                case 2:
                    name += pick(Bodies);
                    break;
                case 3:
                    name += pick(Qualities);
                    break;
                case 4:
                    name += pick(Years);
                    break;
                case 5:
                    name += pick(AdultParts);
                    break;
                case 6:
                    name += pick(Separators);
                    break;
                default:
                    name += randomText(1 + below(4));
                    break;
                }
                if (chance(30))
                    name += pick(Whitespace);
            }
        } else if (kind < 8) {
            name = typical();
        } else {
            name = randomText(below(24));
        }
        return mutate(name);
    }

private:
    // Well-formed prefixes next to near misses: five letters, an en dash in place of the hyphen,
    // lower case, brackets that do not match, and no-break spaces around the mark.
    static constexpr QStringView Prefixes[]
        = { u"TR: ", u"TR | ", u"[DE] ", u"(UK) ", u"|FR| ", u"UK - ", u"tr: ", u"DE:", u"ABCDE: ", u"A: ",
              u" [ US ] ", u"DE-", u"TR :", u"TR\u00A0:\u00A0", u"AR | ", u"Tr: ", u"USA| ", u"[TR]",
              u"EN - ", u"XX -", u"|| ", u"(DE)", u"[ DE ]  ", u"\u3000TR: ", u"UK -\u00A0", u"UK \u2013 ",
              u"TR\u0085|", u"FR -- ", u"(( DE ", u"[DE)", u"DE\t-\tX ", u"|EN|", u"TÜ: ", u"VIP: " };
    // Besides ordinary names these hold letters that grow when their case changes (ß, ligatures,
    // ŉ), Greek words that end in sigma, and names that are nothing but a quality tag or a year,
    // which have to remain names.
    static constexpr QStringView Bodies[] = { u"TRT 1", u"KANAL D", u"Show TV", u"SİNEMA TV", u"ÇOCUK",
        u"KIZILCIK ŞERBETİ", u"Straße", u"STRASSE", u"ΚΟΣΜΟΣ", u"ΑΘΗΝΑΣ'", u"ΟΔΟΣ.", u"ПЕРВЫЙ КАНАЛ",
        u"BBC One", u"CNN TÜRK", u"beIN SPORTS 1", u"HBO", u"NBA TV", u"TV8,5", u"A", u"", u"--", u"::",
        u"ǅUNGLA", u"ﬁLM", u"ŉ", u"ÇİZGİ FİLM", u"TÜRKİYE HABER", u"FOX", u"Channel 2", u"The Matrix",
        u"Dune", u"1917", u"Blade Runner", u"SPOR SMART", u"ƏLİ", u"İZLE", u"KIZ İZLE", u"ıI", u"istanbul",
        u"MAÇ ÖZETİ", u"SKY  SPORTS", u"Sky Sports F1", u"RTL II", u"DAZN 1", u"A HABER", u"ÜLKE TV",
        u"24 TV", u"TV 100", u"HABERTÜRK", u"EURO SPORT 2", u"360", u"TLC", u"DMAX", u"NTV SPOR",
        u"S SPORT 2", u"TIVIBU SPOR 1", u"beIN MOVIES PREMIERE", u"DİZİ", u"Ω KANAL", u"ÅLAND", u"KΑΝΑΛ",
        u"\U00010400\U00010401\U00010402", u"ﬀ SPORT", u"ΐΐΐ", u"ᾈᾈᾈ", u"Ⓐ TV", u"ⅫⅫⅫ", u"HD", u"FHD", u"4K",
        u"Film (1999) HD", u"X (2021)", u"Movie 2020 2021", u"MOVIE - 1999", u"2020", u"(2020)", u"The 100",
        u"Hotel 1899", u"K\u212A" };
    // Tags with and without a space before them, in both cases, with unbalanced brackets and with
    // doubled signs such as "FHD++", which is not a tag.
    static constexpr QStringView Qualities[] = { u" HD", u" FHD", u" FHD+", u" [HD]", u" (YEDEK)",
        u" HD (YEDEK)", u" [HD] [RAW]", u" h.265", u" H265", u" 4K", u"4K", u" hevc", u" UHD", u" 1080p",
        u" 50FPS", u" HD+", u" (FHD)", u" [ SD ]", u" BACKUP", u" )HD", u" HD]", u" ((HD", u" HD ]] ",
        u" HDRAW", u"HD", u" SD HD", u" 720P", u" 2160P", u" 60fps", u" H.264", u" RAW", u" yedek", u" 8K",
        u"\u00A0HD", u"\u3000[FHD]", u" HD\uFEFF", u" FHD++", u" H..265", u" uhd+", u" (HD)(RAW)", u" [HD)",
        u" HD ) ( RAW", u" HD\nRAW", u" Hd", u" hD+", u" FHDHD", u" HEVC 4K", u" (4K) UHD" };
    static constexpr QStringView Years[] = { u" 2021", u" (1999)", u" - 2020", u" [2019]", u"2019", u" 1899",
        u" 2099 ", u" (2024) ", u"-2000", u" ([2010])", u" 2021)", u" 20211", u" 1999\u00A0", u" (2020]" };
    static constexpr QStringView AdultParts[] = { u"XXX", u"18+", u"+18", u"18 +", u"a+18", u"Yetişkin",
        u"YETİŞKİN", u"Erotik", u"PORN", u"adult", u"porno", u"x18+", u"_18+", u"18\u00A0+", u"+\u300018",
        u"xXx", u"ADULTS", u"Adult", u"Erotİk", u"YETIŞKIN", u"pornhub", u"18++", u"1 8+" };
    // Marks on both sides of the limit of three, and marks followed by several kinds of line
    // break, where the rules for bars and for dashes differ.
    static constexpr QStringView Separators[] = { u"-----", u"•••", u"|||", u"###", u"=== SPORTS ===", u"~~~",
        u"***", u"___", u"||", u"|| A", u"A ---", u"-•|", u"---\nX", u"---\n ", u"|||\u2028 ", u"||\u2028X",
        u"-\u2022-", u"==|", u"|==", u"  ~~~~~~  ", u"---\r\n", u"|||\u0085x", u"--", u"—————" };
    // The last two, U+200B and U+180E, look like spaces but do not have the White_Space property,
    // so they test that the matchers do not take in too much.
    static constexpr QStringView Whitespace[] = { u" ", u"  ", u"\t", u"\u00A0", u"\uFEFF", u"\u0085",
        u"\u3000", u"\u2028", u"\u2029", u"\u1680", u"\u2000", u"\u200A", u"\u202F", u"\u205F", u"\n", u"\r",
        u"\u000B", u"\u000C", u"\u200B", u"\u180E" };
    // Single characters with unusual case or folding rules: the three sigmas, the Turkish i's, the
    // Kelvin sign, digraphs and ligatures, combining marks, the soft hyphen, NUL and the highest
    // code point.
    static constexpr char32_t Interesting[] = { 0x3A3, 0x3C3, 0x3C2, 0x130, 0x131, 'i', 'I', 0x212A, 0xDF,
        0x1E9E, 0x1C5, 0x1C6, 0x1C4, 0xFB00, 0x149, 0x390, 0x1F88, 0x587, 0x10400, 0x10428, 0x1F600, 0x4E2D,
        0x645, 0x5D0, 0x2B0, 0xAA, 0x2090, 0x24B6, 0x216B, 0x345, 0x301, 0x307, 0xAD, 0x200D, 0, 0x2019, 0x27,
        '.', ':', 0xB7, 0x2022, 0x2013, 0xFFFD, 0x15E, 0x11F, 0xC7, 0xD6, 0xDC, 0x18F, 0x259, 0xC5, 0xE5,
        0x1D6A, 0x10FFFF, 0xE000, 0xFFFF, 0x2160, 0x2170, 0x1E900, 0x1E922 };
    // The space is repeated five times to be drawn more often, so that random text breaks into
    // words.
    static constexpr QStringView AsciiPool = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                             u"     ()[]|:-+._#=*~,'\"/!?&";

    bool chance(int percent) { return below(100) < percent; }
    // The result lies between 0 and n - 1, so n must be at least 1: an empty range is undefined
    // for the distribution.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    // The array size is deduced, so entries can be added to a table without changing anything
    // here.
    template <std::size_t N> QString pick(const QStringView (&pool)[N])
    {
        return pool[below(int(N))].toString();
    }

    QString randomChar()
    {
        // Half of the characters are ASCII; special characters, whitespace and arbitrary code
        // points share the other half equally.
        switch (below(6)) {
        case 0:
        case 1:
        case 2:
            return QString(AsciiPool.at(below(int(AsciiPool.size()))));
        case 3:
            return fromCodePoint(Interesting[below(int(std::size(Interesting)))]);
        case 4:
            return pick(Whitespace);
        default: {
            char32_t c;
            do {
                // One draw in five covers all of Unicode and the others stay below U+3000, where
                // most cased letters are. Surrogates are drawn again because they are not
                // characters.
                c = char32_t(below(5) == 0 ? below(0x110000) : below(0x3000));
            } while (c >= 0xD800 && c <= 0xDFFF);
            return fromCodePoint(c);
        }
        }
    }

    QString randomText(int length)
    {
        QString out;
        for (int i = 0; i < length; ++i)
            out += randomChar();
        return out;
    }

    QString mutate(QString name)
    {
        // Changing the whole name to capitals matters because smartCase() acts on texts in
        // capitals and leaves mixed ones alone.
        if (chance(15))
            name = name.toUpper();
        else if (chance(8))
            name = name.toLower();
        const int edits = chance(50) ? 0 : 1 + below(3);
        for (int i = 0; i < edits; ++i) {
            // Work on code points so no surrogate pair is split.
            QList<uint> cps = name.toUcs4();
            // The position may be one past the last character. Inserting or replacing there
            // appends, and deleting there does nothing.
            const qsizetype at = cps.isEmpty() ? 0 : below(int(cps.size()) + 1);
            QString piece = chance(40) ? pick(Whitespace) : randomChar();
            const QList<uint> insert = piece.toUcs4();
            switch (below(3)) {
            case 0: // insert
                // A piece may hold two characters. Inserting them from last to first at the same
                // index keeps their order.
                for (qsizetype k = insert.size(); k-- > 0;)
                    cps.insert(at, insert[k]);
                break;
            case 1: // replace
                if (at < cps.size())
                    cps.remove(at);
                for (qsizetype k = insert.size(); k-- > 0;)
                    cps.insert(std::min(at, cps.size()), insert[k]);
                break;
            default: // delete
                if (at < cps.size())
                    cps.remove(at);
                break;
            }
            // Rebuilt after each edit, since the next one picks its position in the changed text.
            QString rebuilt;
            for (const uint c : cps)
                rebuilt += fromCodePoint(c);
            name = rebuilt;
        }
        return name;
    }

    std::mt19937 m_rng;
};

} // namespace

class TestNaming : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edgeCases_data();
    void edgeCases();
    void whitespace_data();
    void whitespace();
    void utf8Decoding_data();
    void utf8Decoding();
    void utf8BackwardMatchesForward();
    void utf8Trim();
    void invalidUtf8_data();
    void invalidUtf8();
    void utf8FormsShareSourceBytes();
    void noAllocationOnceWarm();
    void whitespaceIsUnicodeWhiteSpacePlusBom();
    void everyCodePoint();
    void differential();
    void smallAlphabets();
    void referenceNoticesWhenTheEngineGivesUp();
    void independentOfTheLocale();
    void throughput();
};

// ---- The edge cases of the rules -----------------------------------------------------

void TestNaming::edgeCases_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Goes through u8() so that a leading byte-order mark in a row is not lost before it reaches
    // the test.
    auto row = [](const char* label, const char* op, const char* input, const char* expected) {
        QTest::newRow(label) << u8(op) << u8(input) << u8(expected);
    };
    // The documented table of names and results.
    row("prefix with colon", "parseName", "TR: TRT 1 HD", "name=Trt 1; prefix=TR; quality=HD");
    row("prefix with bar", "parseName", "TR | KANAL D FHD", "name=Kanal D; prefix=TR; quality=FHD");
    row("prefix in brackets", "parseName", "[DE] RTL", "name=Rtl; prefix=DE");
    row("prefix with dash", "parseName", "UK - BBC One", "name=BBC One; prefix=UK");
    row("lower-case prefix", "parseName", "tr: trt 1", "name=tr: trt 1");
    // A quality needs something before it. Once the prefix is gone nothing is left in front of
    // "HD", so it stays as the name.
    row("quality at position 0", "parseName", "DE: HD", "name=HD; prefix=DE");
    // Several tags in a row are joined with one space and lose their brackets.
    row("quality in parentheses", "parseName", "FOX HD (YEDEK)", "name=Fox; quality=HD YEDEK");
    row("quality in brackets", "parseName", "SHOW TV [HD] [RAW]", "name=Show TV; quality=HD RAW");
    // A tag may begin in the middle of a word: "24K" is cut into "2" and "4K".
    row("no word boundary for quality", "parseName", "Channel 24K", "name=Channel 2; quality=4K");
    row("turkish capitals", "parseName", "TÜRKİYE HABER", "name=Türkiye Haber");
    row("kept word", "parseName", "CNN TÜRK", "name=CNN Türk");
    row("turkish lowering", "smartCase", "KIZ İZLE", "Kız İzle");
    row("default lowering", "smartCase", "KIZILCIK", "Kizilcik");
    row("year in parentheses", "title", "The Matrix (1999)", "name=The Matrix; year=1999");
    row("year and quality", "title", "Dune - 2021 4K", "name=Dune; year=2021; quality=4K");
    // A title must not become empty, so a year at the very start is part of the name.
    row("year at position 0", "title", "1917", "name=1917");
    row("bare year", "title", "Blade Runner 2049", "name=Blade Runner; year=2049");
    row("turkish folding", "fold", "Şahin-İçli", "sahin icli");
    row("sharp s", "fold", "Straße", "strasse");
    // Letters without a Latin equivalent are dropped in folding, so a name in Greek alone gives an
    // empty key.
    row("greek only", "fold", "Ελληνικά Κανάλια", "");
    row("cyrillic only", "fold", "Первый канал", "");
    row("adult through folding", "adult", "Yetişkin", "true");
    row("18+", "adult", "18+", "true");
    // "+18" counts only right after a word character, as in the "a+18" row further down; at the
    // start of the text or after a space it does not.
    row("+18 alone", "adult", "+18", "false");
    row("+18 after a space", "adult", "Kanal +18", "false");
    row("dashes around", "separator", "----- SPORTS -----", "true");
    row("bars", "separator", "||| Kids", "true");
    row("two bars", "separator", "|| A", "false");
    row("marks not leading", "separator", "A ---", "false");
    row("only whitespace", "parseName", " \t ", "name=");
    row("empty", "parseName", "", "name=");
    // Cleaning would remove every character here, so the trimmed input is kept instead of an empty
    // name.
    row("cleans down to nothing", "parseName", " :: -- ", "name=:: --");

    // The mend of the quality pattern.
    row("FHD+", "parseName", "SPOR SMART FHD+", "name=Spor Smart; quality=FHD+");
    row("FHD+ with prefix", "parseName", "TR: SPOR SMART FHD+", "name=Spor Smart; prefix=TR; quality=FHD+");
    row("HD+", "parseName", "BEIN SPORTS 1 HD+", "name=Bein Sports 1; quality=HD+");
    row("fhd+ in brackets", "parseName", "Kanal 7 [fhd+] (yedek)", "name=Kanal 7; quality=FHD+ YEDEK");
    // One plus sign may belong to the tag. With a second one the text no longer ends in a tag, and
    // it is recased like any other word.
    row("FHD++ is no quality", "parseName", "A FHD++", "name=A Fhd++");

    // More of the patterns' corners.
    row("adult word boundary", "adult", "a+18", "true");
    row("adult inside a word", "adult", "SEXXXY", "false");
    row("adult 18 with spaces", "adult", "KANAL 18 +", "true");
    // The 18 must begin a number: in "2018+" a digit stands right before it.
    row("adult after digits", "adult", "2018+", "false");
    row("adult folded capitals", "adult", "YETİŞKİN", "true");
    row("adult plain", "adult", "Adult Swim", "true");
    row("separator bullets", "separator", "\u2022\u2022\u2022 News", "true");
    // Text after leading bars has to be on the same line, while dashes accept it on the next one,
    // as the following row shows. A blank line at the end does no harm in either case.
    row("separator bars then text on a new line", "separator", "|||\nKids", "false");
    row("separator dashes then text on a new line", "separator", "---\nKids", "true");
    row("separator bars then a blank line", "separator", "||| Kids\n  ", "true");
    row("quality needs something before", "parseNameKeepQuality", "FOX HD (YEDEK)", "name=Fox HD (yedek)");
    row("quality without separator", "parseName", "KANALHD", "name=Kanal; quality=HD");
    row("quality runs together", "parseName", "KANAL HDRAW", "name=Kanal; quality=HDRAW");
    row("quality codec", "parseName", "Film h.265", "name=Film; quality=H.265");
    row("a quality cannot open with a closing bracket", "parseName", "Film )HD", "name=Film ); quality=HD");
    // With nothing after the colon there is no prefix. The colon is then cleaned off the end,
    // which leaves "TR" as the name.
    row("prefix needs a rest", "parseName", "TR:", "name=TR");
    row("prefix of five letters", "parseName", "ABCDE: X", "name=Abcde: X");
    // Without spaces the hyphen does not end a prefix, and "UK-BBC" is one word for the casing:
    // only its first letter stays a capital.
    row("prefix dash needs spaces", "parseName", "UK-BBC", "name=Uk-bbc");
    row("prefix with en dash is no prefix", "parseName", "UK \u2013 BBC", "name=UK \u2013 BBC");
    row("year of another century", "title", "Hotel 1899", "name=Hotel 1899");
    row("year in brackets", "title", "Film [2019]", "name=Film; year=2019");
    row("year after dash", "title", "Film-2000", "name=Film; year=2000");
    // The year has to end the text, and "2021" is followed by another digit. It may begin inside a
    // number, though: the next row splits "12020" into "1" and "2020".
    row("five digits", "title", "Film 20211", "name=Film 20211");
    row("year glued to a number", "title", "Film 12020", "name=Film 1; year=2020");
    row("kelvin sign folds to k", "fold", "\u212Aanal", "kanal");
    row("dotted capital I", "fold", "\u0130ZLE", "izle");
    row("schwa", "fold", "\u018Fli", "eli");
    row("upperTr", "upperTr", "istanbul ılık straße", "İSTANBUL ILIK STRASSE");
    row("lowerTr", "lowerTr", "ISPARTA İZMİR", "ısparta izmir");
    // A sigma at the end of a word takes the form ς and one inside takes σ. Punctuation after it
    // still counts as the end of the word.
    row("final sigma", "smartCase", "ΚΟΣΜΟΣ", "Κοσμος");
    row("final sigma before punctuation", "smartCase", "ΟΔΟΣ.", "Οδος.");
    row("sigmas", "smartCase", "ΣΣΣ", "Σσς");
    // The small ß means the text is not all capitals, so nothing is changed.
    row("sharp s is not a capital", "smartCase", "STRAßE", "STRAßE");
    row("two-character words kept", "smartCase", "TV 8 AB", "TV 8 AB");
    row("digits keep a word", "smartCase", "TV8 HABER", "TV8 Haber");
    row("no letters", "smartCase", "1 2 3", "1 2 3");
    row("dotless i is not a capital", "smartCase", "KIZ ıI", "KIZ ıI");
    // Capitals outside the 16-bit range: the first one stays and the others move up by 0x28, from
    // U+10401 to U+10429. Working on single UTF-16 units would miss them.
    row("astral capitals", "smartCase", "\U00010400\U00010401\U00010402", "\U00010400\U00010429\U0001042A");
}

void TestNaming::edgeCases()
{
    QFETCH(QString, operation);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // All three implementations are held to the written result. The reference is checked as well,
    // so the random tests do not rest on a reference that breaks the rules itself.
    QCOMPARE(runQString(operation, input), expected);
    QCOMPARE(runUtf8(operation, bytesOf(input)), expected);
    QCOMPARE(runReference(operation, input), expected);
}

// ---- Whitespace of every kind ------------------------------------------------------------

void TestNaming::whitespace_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    auto row = [](const char* label, const char* op, const char* input, const char* expected) {
        QTest::newRow(label) << u8(op) << u8(input) << u8(expected);
    };
    row("no-break spaces around", "parseName", "\u00A0TR:\u00A0TRT 1\u00A0HD\u00A0",
        "name=Trt 1; prefix=TR; quality=HD");
    row("byte-order marks around", "parseName", "\uFEFFKANAL D\uFEFF", "name=Kanal D");
    // A byte-order mark counts as whitespace even inside a name and becomes a plain space.
    row("byte-order mark inside", "parseName", "TRT\uFEFF1", "name=Trt 1");
    row("ideographic space inside", "parseName", "Show\u3000TV", "name=Show TV");
    row("next line inside", "parseName", "Show\u0085TV", "name=Show TV");
    row("ideographic space before quality", "parseName", "TRT 1\u3000HD", "name=Trt 1; quality=HD");
    row("runs collapse", "parseName", "A\u00A0\u00A0 \u3000B", "name=A B");
    row("next line in prefix", "parseName", "TR\u0085:\u0085X", "name=X; prefix=TR");
    row("no-break spaces in dash prefix", "parseName", "UK\u00A0-\u00A0BBC One", "name=BBC One; prefix=UK");
    row("byte-order mark in quality", "parseName", "Film\uFEFF[HD]\uFEFF", "name=Film; quality=HD");
    row("ideographic space in quality", "parseName", "Film HD\u3000\u3000RAW", "name=Film; quality=HD RAW");
    row("edges cleaned of every whitespace", "parseName", "\u3000- Film -\u00A0|", "name=Film");
    row("only exotic whitespace", "parseName", "\u00A0\uFEFF\u0085\u3000", "name=");
    row("fold", "fold", "\u00A0Show\u00A0TV\u3000", "show tv");
    row("separator after ideographic space", "separator", "\u3000-----", "true");
    row("separator after byte-order mark", "separator", "\uFEFF|||", "true");
    row("separator with line separator", "separator", "|||\u2028 \u00A0", "true");
    row("title with exotic whitespace", "title", "Film\u00A0(2020)\u3000", "name=Film; year=2020");
    row("adult with no-break space", "adult", "18\u00A0+", "true");
    row("adult with ideographic space", "adult", "a+\u300018", "true");
    // The casing splits words at U+0020 only. After a no-break space the D belongs to the same
    // word and is lowered.
    row("smartCase splits at spaces only", "smartCase", "KANAL\u00A0D", "Kanal\u00A0d");
    // The mark is the first character of the word, so the K after it is no longer first and is
    // lowered too.
    row("smartCase keeps a leading byte-order mark", "smartCase", "\uFEFFKANAL", "\uFEFFkanal");
}

void TestNaming::whitespace()
{
    // QFETCH reads the table of the running test, so the same body works with the rows of
    // whitespace_data().
    edgeCases();
}

// ---- UTF-8 helpers --------------------------------------------------------------------------

void TestNaming::utf8Decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<uint>>("codePoints");

    const uint R = 0xFFFD;
    QTest::newRow("ascii") << QByteArray("Ab") << QList<uint> { 'A', 'b' };
    QTest::newRow("two bytes") << QByteArray("\xC3\xA9") << QList<uint> { 0xE9 };
    QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << QList<uint> { 0x20AC };
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << QList<uint> { 0x1F600 };
    QTest::newRow("nul") << QByteArray("a\0b", 3) << QList<uint> { 'a', 0, 'b' };
    // The literal is split because a hexadecimal escape takes in all hex digits that follow, and
    // the A would become part of the byte.
    QTest::newRow("lone continuation") << QByteArray("\x80"
                                                     "A")
                                       << QList<uint> { R, 'A' };
    // The two bytes of the cut-off sequence give one replacement character each, not one together.
    QTest::newRow("truncated at end") << QByteArray("A\xE2\x82") << QList<uint> { 'A', R, R };
    QTest::newRow("truncated before ascii") << QByteArray("\xE2\x82"
                                                          "A")
                                            << QList<uint> { R, R, 'A' };
    // Overlong forms spell a character with more bytes than it needs, here NUL in two. They are
    // refused byte by byte, like the surrogate and the value above U+10FFFF below.
    QTest::newRow("overlong two") << QByteArray("\xC0\x80") << QList<uint> { R, R };
    QTest::newRow("overlong three") << QByteArray("\xE0\x80\xAF") << QList<uint> { R, R, R };
    QTest::newRow("overlong four") << QByteArray("\xF0\x8F\xBF\xBF") << QList<uint> { R, R, R, R };
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QList<uint> { R, R, R };
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QList<uint> { R, R, R, R };
    QTest::newRow("highest") << QByteArray("\xF4\x8F\xBF\xBF") << QList<uint> { 0x10FFFF };
    QTest::newRow("invalid lead") << QByteArray("\xFF\xFE") << QList<uint> { R, R };
    // Only the stray lead byte is replaced. Decoding starts again at the next byte, so the euro
    // sign behind it is still found.
    QTest::newRow("lead then valid") << QByteArray("\xF0\xE2\x82\xAC") << QList<uint> { R, 0x20AC };
    QTest::newRow("valid replacement character") << QByteArray("\xEF\xBF\xBD") << QList<uint> { R };
}

void TestNaming::utf8Decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<uint>, codePoints);
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    QList<uint> forward;
    for (std::size_t i = 0; i < text.size();)
        forward.append(utf8::decode(text, i));
    QCOMPARE(forward, codePoints);
    QList<uint> backward;
    // decodeBackward() moves end down to the start of the character it read. Prepending restores
    // the reading order for the comparison.
    for (std::size_t end = text.size(); end > 0;)
        backward.prepend(utf8::decodeBackward(text, end));
    QCOMPARE(backward, codePoints);
    // Qt reads these the same way, one U+FFFD per byte of an invalid sequence.
    QCOMPARE(QString::fromUtf8(bytes).toUcs4(), codePoints);
}

void TestNaming::utf8BackwardMatchesForward()
{
    std::mt19937 rng(7);
    // Bytes from both sides of the limits for a second byte: 0x90 is the lowest allowed after F0
    // and 0x8F the highest after F4, 0xA0 the lowest after E0 and 0x9F the highest after ED. C0,
    // F5 and FF are never valid.
    const unsigned char alphabet[] = { 'a', ' ', 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
        0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF };
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        const int length = int(rng() % 12);
        for (int i = 0; i < length; ++i)
            bytes.push_back(char(alphabet[rng() % std::size(alphabet)]));
        std::vector<std::pair<std::size_t, char32_t>> forward;
        for (std::size_t i = 0; i < bytes.size();) {
            // Saved before decode() moves i. The backward pass stores end after its call, which is
            // the start of the same character, so both lists pair a start position with a code
            // point.
            const std::size_t at = i;
            forward.emplace_back(at, utf8::decode(bytes, i));
        }
        std::vector<std::pair<std::size_t, char32_t>> backward;
        for (std::size_t end = bytes.size(); end > 0;) {
            const char32_t c = utf8::decodeBackward(bytes, end);
            backward.emplace(backward.begin(), end, c);
        }
        if (forward != backward)
            QFAIL(qPrintable(QStringLiteral("segmentation differs for %1")
                                 .arg(QString::fromLatin1(QByteArray::fromStdString(bytes).toHex(' ')))));
        // append() writes back exactly the valid characters.
        std::string rewritten;
        for (const auto& [at, c] : forward)
            utf8::append(rewritten, c);
        // What append() writes must be valid already, so cleaning it again changes nothing.
        QCOMPARE(sanitize(rewritten), rewritten);
    }
    std::string out;
    // A surrogate and a value beyond the last code point cannot be encoded; each is written as
    // U+FFFD, three bytes.
    utf8::append(out, 0xD800);
    utf8::append(out, 0x110000);
    QCOMPARE(out, std::string("\xEF\xBF\xBD\xEF\xBF\xBD"));
}

void TestNaming::utf8Trim()
{
    // The bytes are a no-break space, a byte-order mark and a plain space in front, an ideographic
    // space and a next-line character behind. The spaces around "a" and "b" test that only the
    // ends are trimmed.
    QCOMPARE(utf8::trim("\xC2\xA0\xEF\xBB\xBF a b \xE3\x80\x80\xC2\x85"), std::string_view("a b"));
    QCOMPARE(utf8::trim(" \t\n"), std::string_view(""));
    QCOMPARE(utf8::trim(""), std::string_view(""));
    // An invalid byte is U+FFFD, not whitespace; a lone lead byte of a space is not a space.
    QCOMPARE(utf8::trim(" \xC2 "), std::string_view("\xC2"));
    // 0xA0 is the second byte of a no-break space but means nothing alone, so comparing single
    // bytes with Latin-1 spaces would trim too much.
    QCOMPARE(utf8::trim("\xA0x\xA0"), std::string_view("\xA0x\xA0"));
    QCOMPARE(utf8::trim("\u200Bx"), std::string_view("\u200Bx")); // ZERO WIDTH SPACE is not White_Space
}

// ---- Invalid UTF-8 -------------------------------------------------------------------------

void TestNaming::invalidUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("stray byte in a name") << QByteArray("TRT\xFF 1 HD");
    QTest::newRow("overlong nul") << QByteArray("\xC0\x80KANAL D");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80 ABC");
    QTest::newRow("above U+10FFFF before quality") << QByteArray("KANAL \xF4\x90\x80\x80 HD");
    QTest::newRow("truncated at the end") << QByteArray("ABC\xE2\x82");
    QTest::newRow("truncated no-break space") << QByteArray("TR:\xC2 X");
    QTest::newRow("truncated in adult") << QByteArray("\xE2\x82 18+");
    QTest::newRow("continuations before marks") << QByteArray("\x80\x80\x80 ---");
    QTest::newRow("invalid in quality") << QByteArray("Film H\xFF"
                                                      "D");
    QTest::newRow("invalid year") << QByteArray("Film (20\xFF"
                                                "20)");
    QTest::newRow("lone lead bytes") << QByteArray("\xE3\xE3\xE3 TV \xF0");
    // The stray bytes stand right behind and right before a sigma, where the choice between σ and
    // ς looks at the neighbouring characters.
    QTest::newRow("invalid before sigma") << QByteArray("\xCE\xA3\xCE\xA3\xFF\xCE\xA3 \xFF\xCE\xA3");
    QTest::newRow("invalid after dotted I") << QByteArray("\xC4\xB0\xFF"
                                                          "ZLE");
    QTest::newRow("only invalid") << QByteArray("\xFF\xFE\xFD");
}

void TestNaming::invalidUtf8()
{
    QFETCH(QByteArray, bytes);
    const std::string_view raw(bytes.constData(), std::size_t(bytes.size()));
    const std::string valid = sanitize(raw);
    // Guards the table: a row that happened to be valid would make the comparisons below trivial.
    QVERIFY(!isValidUtf8(raw));
    for (const QString& op : Operations) {
        // Invalid bytes read as U+FFFD: the same results as for the text with
        // U+FFFD in their place, and the same as the reference gives for it.
        const QString got = runUtf8(op, raw);
        QCOMPARE(got, runUtf8(op, valid));
        QCOMPARE(got, runReference(op, qs(valid)));
    }
    // Folded keys are plain ASCII even for invalid input.
    std::string key;
    // Run on the raw bytes, since a search key may hold nothing but small letters, digits and
    // spaces, whatever came in.
    foldForSearchUtf8(raw, key);
    QVERIFY(std::all_of(key.begin(), key.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' '; }));
}

// ---- Properties of the UTF-8 forms -----------------------------------------------------------

void TestNaming::utf8FormsShareSourceBytes()
{
    NameScratch scratch;
    const std::string raw = "  TR: Show TV HD ";
    const ParsedNameUtf8 parsed = parseNameUtf8(raw, true, scratch);
    QCOMPARE(parsed.name, std::string_view("Show TV"));
    QCOMPARE(parsed.prefix, std::string_view("TR"));
    QCOMPARE(parsed.quality, std::string_view("HD"));
    // Tells whether a view lies completely inside the original bytes, which proves that the text
    // was not copied.
    auto inRaw = [&](std::string_view v) {
        return v.data() >= raw.data() && v.data() + v.size() <= raw.data() + raw.size();
    };
    // Names that need no change and the prefix point into the raw bytes.
    QVERIFY(inRaw(parsed.name));
    QVERIFY(inRaw(parsed.prefix));
    const std::string kept = "CNN";
    // Comparing the data pointers and not the text is the point: a name that is already right must
    // come back as a view of the caller's bytes. Such a result is valid only as long as those
    // bytes are.
    QCOMPARE(parseNameUtf8(kept, true, scratch).name.data(), kept.data());
    const std::string changed = "SHOW TV";
    // A recased name cannot point into the input, which must not be written to.
    QVERIFY(parseNameUtf8(changed, true, scratch).name.data() != changed.data());

    const TitleUtf8 title = parseTitleUtf8("The Matrix (1999) [HD]", scratch);
    QCOMPARE(title.name, std::string_view("The Matrix"));
    QCOMPARE(title.year, 1999);
    QCOMPARE(title.quality, std::string_view("HD"));

    // The same scratch serves one call after another.
    const ParsedNameUtf8 first = parseNameUtf8("KANAL D HD", true, scratch);
    // The first result is checked before the second call, because its name may lie in the scratch
    // that the second call writes to.
    QCOMPARE(first.name, std::string_view("Kanal D"));
    const ParsedNameUtf8 second = parseNameUtf8("SHOW TV FHD", true, scratch);
    QCOMPARE(second.name, std::string_view("Show TV"));
    QCOMPARE(second.quality, std::string_view("FHD"));

    std::string out;
    const std::string_view mixed = "Show TV";
    // The same holds for the casing alone: text that needs no change is returned as a view of the
    // input, not of the output buffer.
    QCOMPARE(smartCaseUtf8(mixed, out).data(), mixed.data());
    const std::string_view unchanged = "CNN";
    QCOMPARE(smartCaseUtf8(unchanged, out).data(), unchanged.data());
}

void TestNaming::noAllocationOnceWarm()
{
    NameGenerator generator(11);
    // The names are made and converted before counting begins, so their own allocations do not
    // disturb the result.
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
        names.push_back(bytesOf(generator.any()));
    NameScratch scratch;
    std::string key;
    std::string cased;
    auto runAll = [&] {
        for (const std::string& name : names) {
            const ParsedNameUtf8 parsed = parseNameUtf8(name, true, scratch);
            // clear() keeps the capacity, so the string stops allocating once it has held the
            // longest key.
            key.clear();
            foldForSearchUtf8(parsed.name, key);
            parseNameUtf8(name, false, scratch);
            parseTitleUtf8(name, scratch);
            smartCaseUtf8(name, cased);
            isSeparatorNameUtf8(name);
            looksAdultUtf8(name);
        }
    };
    // The first pass is allowed to allocate: it grows the buffers to the size the longest names
    // need. The second pass handles the same names and must find everything large enough.
    runAll();
    allocations = 0;
    countAllocations = true;
    runAll();
    // Switched off before the comparison, so that the test framework's own allocations are not
    // counted.
    countAllocations = false;
    QCOMPARE(allocations, 0L);
}

// ---- Every code point --------------------------------------------------------------------------

void TestNaming::whitespaceIsUnicodeWhiteSpacePlusBom()
{
    const QRegularExpression whiteSpace(QStringLiteral("^[\\p{white_space}\\x{FEFF}]$"));
    // A PCRE2 that does not know the property would make the pattern invalid. This fails with its
    // message instead of reporting that the first whitespace differs.
    QVERIFY2(whiteSpace.isValid(), qPrintable(whiteSpace.errorString()));
    const QRegularExpression translated(
        QStringLiteral("^") + reference::translate(u"\\s") + QStringLiteral("$"));
    // Compares three definitions for each code point: the property in the regular expression
    // engine, the test in utf8::isWhitespace() and the reference's translation of \s. A difference
    // in the last would make the reference disagree with the matchers everywhere.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString s = fromCodePoint(c);
        const bool expected = whiteSpace.match(s).hasMatch();
        if (utf8::isWhitespace(c) != expected || translated.match(s).hasMatch() != expected)
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
    }
}

// Every code point through the functions whose result depends on single
// characters: the case mappings (including the Cased and Case_Ignorable
// tables behind Final_Sigma), the letter test and the folding.
void TestNaming::everyCodePoint()
{
    const QString sigma(QChar(0x3A3));
    const QString alpha(QChar(0x391));
    int checked = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString s = fromCodePoint(c);
        auto check = [&](const char* op, const QString& input, const QString& got, const QString& expected) {
            if (got != expected)
                QFAIL(
                    qPrintable(QStringLiteral("%1(%2): got %3, reference %4")
                                   .arg(QLatin1String(op), escaped(input), escaped(got), escaped(expected))));
        };
        check("upperTr", s, upperTr(s), reference::upperTr(s));
        check("lowerTr", s, lowerTr(s), reference::lowerTr(s));
        check("fold", s, foldForSearch(s), reference::foldForSearch(s));
        // Two capitals in front make the word long enough to be recased, as words of two
        // characters are kept. Doubling the character tests it in the middle and at the end of the
        // word.
        const QString word = QStringLiteral("QQ") + s + s;
        check("smartCase", word, smartCase(word), reference::smartCase(word));
        // Final_Sigma looks at the characters before and after the sigma.
        const QString after = alpha + sigma + s;
        check("lowerTr", after, lowerTr(after), reference::lowerTr(after));
        // The opposite side: the sigma is final only when a cased letter comes before it, so a
        // lone character in front shows whether it counts as one.
        const QString before = s + sigma;
        check("lowerTr", before, lowerTr(before), reference::lowerTr(before));
        ++checked;
    }
    // All code points without the 2048 surrogates, 1,112,064 in total. It guards against a loop
    // that leaves out a range and still passes.
    QCOMPARE(checked, 0x110000 - 0x800);
}

// ---- Differential test against the reference -----------------------------------------------------

void TestNaming::differential()
{
    NameGenerator generator(20240601);
    int cases = 0;
    // The flag stays set once the engine has given up, so it is cleared before the loop and read
    // once after it.
    reference::clearEngineGaveUp();
    for (int i = 0; i < 40000; ++i) {
        // One name in four is typical and the others are hostile. With nine operations each, the
        // 40,000 names give 360,000 comparisons.
        const QString name = i % 4 == 0 ? generator.typical() : generator.any();
        const std::string bytes = bytesOf(name);
        for (const QString& op : Operations) {
            const QString expected = runReference(op, name);
            const QString viaQString = runQString(op, name);
            const QString viaUtf8 = runUtf8(op, bytes);
            // Both forms are compared with the reference and not with each other, so a mistake
            // they share is found as well.
            if (viaQString != expected || viaUtf8 != expected) {
                QFAIL(qPrintable(
                    QStringLiteral("%1(\"%2\"): QString form %3, UTF-8 form %4, reference %5")
                        .arg(op, escaped(name), escaped(viaQString), escaped(viaUtf8), escaped(expected))));
            }
            ++cases;
        }
    }
    // Every comparison above had a reference answer to compare with.
    QVERIFY(!reference::engineGaveUp());
    qInfo("%d comparisons", cases);
}

// Every short text over a few alphabets: the word-at-a-time paths of
// parseName and foldForSearch at every length around their 4- and 8-byte
// steps, with spaces side by side across the steps.
void TestNaming::smallAlphabets()
{
    struct Alphabet {
        QStringView characters;
        int minLength;
        int maxLength;
    };
    // Then the casing of two-byte letters (the Turkish i's, dotted and
    // dotless; ß with capital SS, ĸ and ª without a capital, µ with a Greek
    // one, Ÿ with its small form in Latin-1), the quality tags with brackets
    // and non-ASCII whitespace between them, "FHD" and a NUL (no kept word)
    // and punctuation folded to spaces on both sides of the 8-byte steps.
    const Alphabet alphabets[]
        = { { u"Aa 1", 0, 7 }, { u"A -", 8, 9 }, { u"B:\u00A0", 3, 6 }, { u"H D", 10, 10 },
              { u"Iı\u0130i \u00C7\u015F", 1, 5 }, { u"A\u00DF\u0138\u00FF\u0178\u00B5\u00AA \u00C9", 1, 4 },
              { u"HD(]\u00A0 ", 5, 5 }, { QStringView(u"FHD\0", 4), 3, 5 }, { u"a.1", 7, 9 } };
    const QStringList operations
        = { QStringLiteral("parseName"), QStringLiteral("fold"), QStringLiteral("smartCase") };
    int cases = 0;
    for (const Alphabet& alphabet : alphabets) {
        const int k = int(alphabet.characters.size());
        for (int length = alphabet.minLength; length <= alphabet.maxLength; ++length) {
            int total = 1;
            // The number of texts is k to the power of length, so each further character
            // multiplies the work. Ten characters of a three-letter alphabet already give 59,049
            // texts. Length 0 gives one, the empty text.
            for (int i = 0; i < length; ++i)
                total *= k;
            for (int index = 0; index < total; ++index) {
                QString text;
                // Reads the index as a number in base k, lowest digit first. With the alphabet "A
                // -", index 5 and length 8, the digits are 2, 1 and then zeros, which spells "-
                // AAAAAA"; no text is missed or repeated.
                for (int i = 0, rest = index; i < length; ++i, rest /= k)
                    text += alphabet.characters.at(rest % k);
                for (const QString& op : operations) {
                    const QString expected = runReference(op, text);
                    // Only the UTF-8 form is run here, since the steps of several bytes that this
                    // test aims at belong to it.
                    const QString viaUtf8 = runUtf8(op, bytesOf(text));
                    if (viaUtf8 != expected)
                        QFAIL(qPrintable(QStringLiteral("%1(\"%2\"): UTF-8 form %3, reference %4")
                                             .arg(op, escaped(text), escaped(viaUtf8), escaped(expected))));
                    ++cases;
                }
            }
        }
    }
    qInfo("%d comparisons", cases);
}

// The hand-written matcher has no backtracking to run out of: on a name whose
// quality match makes PCRE2 give up, it still finds the match, and the
// reference says that it has no answer.
void TestNaming::referenceNoticesWhenTheEngineGivesUp()
{
    // Long runs of tabs between tags and near tags give a backtracking engine a huge number of
    // ways to divide them before it can rule a match out.
    const QString tabs = QString(25, QChar(u'\t'));
    const QString name = QStringLiteral("AY") + tabs + QStringLiteral("HD+") + tabs + QStringLiteral("60fps")
        + tabs + QStringLiteral("HD+") + tabs + QStringLiteral("59fps") + tabs + QStringLiteral("HD+");
    const ParsedName parsed = parseName(name);
    // Only the last tag is taken. "59fps" is not a tag and breaks the chain, so the earlier ones
    // remain in the name, with each run of tabs reduced to one space.
    QCOMPARE(parsed.quality, std::optional<QString>(QStringLiteral("HD+")));
    QCOMPARE(parsed.name, QStringLiteral("AY HD+ 60fps HD+ 59fps"));
    reference::clearEngineGaveUp();
    reference::parseName(name);
    QVERIFY(reference::engineGaveUp());
    reference::clearEngineGaveUp();
    // The same name with single spaces is easy for the engine. It confirms that the answer the
    // matcher gave for the hard form was right.
    QCOMPARE(describe(reference::parseName(QStringLiteral("AY HD+ 60fps HD+ 59fps HD+"))), describe(parsed));
    QVERIFY(!reference::engineGaveUp());
}

// Orvia's users run a Turkish locale: nothing may depend on it (the C
// library's and Qt's default locale both switched for the run).
void TestNaming::independentOfTheLocale()
{
    // Copied into a string because setlocale() may reuse the memory behind the pointer it returns
    // in the next call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // When the locale is missing the call changes nothing, so the test can be skipped before there
    // is anything to restore.
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr)
        QSKIP("no tr_TR.UTF-8 locale installed");
    const QLocale previousDefault;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Restores both locales in its destructor, because a failing comparison returns from the
    // function early and the later tests would then run under the Turkish locale.
    struct Restore {
        std::string locale;
        QLocale qtLocale;
        ~Restore()
        {
            std::setlocale(LC_ALL, locale.c_str());
            QLocale::setDefault(qtLocale);
        }
    } restore { previous, previousDefault };

    QCOMPARE(runQString(QStringLiteral("parseName"), u8("TR: KIZ İZLE HD")),
        u8("name=Kız İzle; prefix=TR; quality=HD"));
    QCOMPARE(runQString(QStringLiteral("smartCase"), u8("KIZILCIK")), u8("Kizilcik"));
    QCOMPARE(runQString(QStringLiteral("fold"), u8("ISPARTA İzmir")), u8("isparta izmir"));
    QCOMPARE(runQString(QStringLiteral("upperTr"), u8("istanbul")), u8("İSTANBUL"));
    QCOMPARE(runQString(QStringLiteral("smartCase"), u8("ΚΟΣΜΟΣ")), u8("Κοσμος"));
    QCOMPARE(runQString(QStringLiteral("adult"), u8("FILM HD")), QStringLiteral("false"));

    NameGenerator generator(5);
    reference::clearEngineGaveUp();
    // Random names under the changed locale, so that code paths outside the chosen examples are
    // covered too. The reference has to answer for each of them here as well.
    for (int i = 0; i < 3000; ++i) {
        const QString name = generator.any();
        for (const QString& op : Operations) {
            const QString expected = runReference(op, name);
            const QString got = runUtf8(op, bytesOf(name));
            if (got != expected || runQString(op, name) != expected)
                QFAIL(qPrintable(QStringLiteral("%1(\"%2\") under tr_TR: %3, reference %4")
                                     .arg(op, escaped(name), escaped(got), escaped(expected))));
        }
    }
    QVERIFY(!reference::engineGaveUp());
}

// ---- A quick local measurement (the formal benchmarks live in bench/) -------------------------------

void TestNaming::throughput()
{
    NameGenerator generator(99);
    std::vector<std::string> names;
    std::string all;
    for (int i = 0; i < 100000; ++i) {
        // The same names are kept twice: as single strings for the parsers and joined by newlines
        // for the plain byte scan that serves as a yardstick.
        names.push_back(bytesOf(generator.typical()));
        all += names.back();
        all += '\n';
    }
    NameScratch scratch;
    std::string key;
    // Collects something from each result, so that the optimiser cannot remove the work being
    // timed.
    std::size_t sink = 0;
    auto perName = [&](auto&& body) {
        // An untimed run first lets the buffers grow and the caches fill. After it the fastest of
        // five rounds counts, because interruptions by other programs can only make a round
        // slower.
        body(); // warm
        double best = 1e300;
        for (int round = 0; round < 5; ++round) {
            const auto start = std::chrono::steady_clock::now();
            body();
            const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count() / double(names.size()));
        }
        return best;
    };
    const double parse = perName([&] {
        for (const std::string& name : names)
            sink += parseNameUtf8(name, true, scratch).name.size();
    });
    const double parseAndFold = perName([&] {
        for (const std::string& name : names) {
            const ParsedNameUtf8 parsed = parseNameUtf8(name, true, scratch);
            key.clear();
            foldForSearchUtf8(parsed.name, key);
            sink += key.size();
        }
    });
    const double title = perName([&] {
        for (const std::string& name : names)
            sink += parseTitleUtf8(name, scratch).name.size();
    });
    const double lines = perName([&] {
        const char* p = all.data();
        const char* end = p + all.size();
        // After the last newline p equals end. memchr() then gets a length of 0 and returns null,
        // which ends the loop.
        while ((p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) != nullptr) {
            ++sink;
            ++p;
        }
    });
    // The 1 subtracted from the average is the newline added after each name. The times are
    // printed and not judged, so a slow or busy machine does not fail the test.
    qInfo("average name %.1f bytes; ns per name: parseName %.1f, parseName+foldForSearch %.1f, Title.parse "
          "%.1f; "
          "memchr line count %.2f",
        double(all.size()) / double(names.size()) - 1, parse, parseAndFold, title, lines);
    QVERIFY(sink > 0);
}

// Needs no window system: it sets up a QCoreApplication only. The include below it brings in the
// meta-object code, which a Q_OBJECT class defined in a source file requires.
QTEST_GUILESS_MAIN(TestNaming)
#include "test_naming.moc"
