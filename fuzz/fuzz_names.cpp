// Fuzz target for the name functions (core/naming.h).
//
// Every UTF-8 and QString form runs on the input and its results are checked
// for the properties the name rules promise. When the input is valid UTF-8, every
// function is also compared with the QRegularExpression reference of
// tests/reference/, which transcribes the rules' patterns and steps.

#include "core/naming.h"
#include "core/utf8.h"
#include "reference/naming_reference.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace orvia;
namespace ref = orvia::reference;

namespace {

// Longer inputs still run through the hand-written functions; only the
// reference, whose backtracking can grow quickly, is kept to shorter ones.
constexpr std::size_t MaxInput = 4096;
constexpr std::size_t MaxReferenceInput = 160;

// Set when the reference's regular expression engine complained about this
// input; reference::engineGaveUp() tells when it gave up silently. Either way
// there is no answer to compare with.
bool referenceFailed = false;

// Replaces Qt's own output: a message naming QRegularExpression marks the reference as unusable,
// and others are dropped. A fatal one aborts, so libFuzzer keeps the input.
void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.contains(QStringLiteral("QRegularExpression")))
        referenceFailed = true;
    if (type == QtFatalMsg)
        std::abort();
}

// Input may hold control bytes or broken UTF-8, so it is printed as hex: "a" and a newline give
// "61 0a ". Without the cast to unsigned char, a byte from 0x80 up could be sign-extended to eight
// digits.
QString hex(std::string_view bytes)
{
    QString out;
    for (const char c : bytes)
        out += QStringLiteral("%1 ").arg(uint(static_cast<unsigned char>(c)), 2, 16, QLatin1Char('0'));
    return out;
}

// Property checks leave got and expected empty. The abort makes libFuzzer save the input.
[[noreturn]] void fail(
    const char* what, std::string_view input, const QString& got = {}, const QString& expected = {})
{
    std::fprintf(stderr, "fuzz_names: %s\n  input: %s\n  got:      %s\n  expected: %s\n", what,
        qPrintable(hex(input)), qPrintable(got), qPrintable(expected));
    std::abort();
}

void require(bool condition, const char* what, std::string_view input)
{
    if (!condition)
        fail(what, input);
}

// decode moves i past what it read and yields Replacement for malformed bytes. A properly encoded
// U+FFFD yields the same value, so the bytes consumed are compared too: EF BF BD passes, a lone FF
// does not.
bool isValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t at = i;
        if (utf8::decode(bytes, i) == utf8::Replacement && bytes.substr(at, i - at) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

// Reads every byte of a view, so ASan sees a dangling one.
std::size_t touch(std::string_view view)
{
    std::size_t sum = 0;
    for (const char c : view)
        sum += static_cast<unsigned char>(c);
    return sum;
}

// True for empty text; the prefix check tests the length first.
bool isUpperAscii(std::string_view text)
{
    for (const char c : text) {
        if (!(c >= 'A' && c <= 'Z'))
            return false;
    }
    return true;
}

// A space must have a character on both sides and must not follow another space. "a b" passes, "a
// b" fails at index 2, and an empty key passes.
void checkFolded(std::string_view key, std::string_view input)
{
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        require(alphanumeric || (c == ' ' && i > 0 && i + 1 < key.size() && key[i - 1] != ' '),
            "folded key holds something other than a-z, 0-9 and single inner spaces", input);
    }
}

// The describe overloads let compare print any result type. A "-" marks an absent value, which an
// empty string would not show.
QString describe(const ParsedName& p)
{
    return QStringLiteral("name=%1 prefix=%2 quality=%3")
        .arg(p.name, p.prefix.value_or(QStringLiteral("-")), p.quality.value_or(QStringLiteral("-")));
}

QString describe(const Title& t)
{
    return QStringLiteral("name=%1 year=%2 quality=%3")
        .arg(t.name, t.year ? QString::number(*t.year) : QStringLiteral("-"),
            t.quality.value_or(QStringLiteral("-")));
}

QString describe(const QString& text)
{
    return text;
}
QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A difference counts only when the regular expression engine had no trouble. The arguments are
// evaluated before the body, so the flags already cover the reference call that made expected.
template <typename T> void compare(const char* what, std::string_view input, const T& got, const T& expected)
{
    if (!(got == expected) && !referenceFailed && !reference::engineGaveUp())
        fail(what, input, describe(got), describe(expected));
}

} // namespace

// libFuzzer calls this once before the first input, so the handler is in place before any
// expression runs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(onQtMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MaxInput)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The scratch and buffer are kept from one input to the next, so state left over from an
    // earlier call would show up as a wrong result.
    static NameScratch scratch;
    static std::string buffer;
    std::size_t sink = 0;

    // ---- The UTF-8 forms and their promises.
    const std::string_view trimmed = utf8::trim(input);
    for (const bool strip : { true, false }) {
        const ParsedNameUtf8 parsed = parseNameUtf8(input, strip, scratch);
        sink += touch(parsed.name) + touch(parsed.prefix) + touch(parsed.quality);
        // Stripping prefix and quality must not use up the whole name; only blank input may give
        // an empty one.
        require(!parsed.name.empty() || trimmed.empty(), "empty name for a non-blank raw name", input);
        require(!parsed.hasPrefix()
                || (parsed.prefix.size() >= 2 && parsed.prefix.size() <= 4 && isUpperAscii(parsed.prefix)),
            "prefix is not 2 to 4 capital letters", input);
        // With strip off, quality words must stay in the name.
        require(strip || !parsed.hasQuality(), "quality without stripping", input);
        if (parsed.hasQuality()) {
            require(parsed.quality.front() != ' ' && parsed.quality.back() != ' '
                    && parsed.quality.find("  ") == std::string_view::npos
                    && parsed.quality.find_first_of("()[]abcdefghijklmnopqrstuvwxyz")
                        == std::string_view::npos,
                "quality is not trimmed, collapsed, bracket-free upper case", input);
        }
    }
    const TitleUtf8 title = parseTitleUtf8(input, scratch);
    sink += touch(title.name) + touch(title.quality);
    // Year 0 stands for none in the UTF-8 form, where Title has an optional.
    require(title.year == 0 || (title.year >= 1900 && title.year <= 2099), "year out of range", input);

    // The leading "x" shows whether the function appends or overwrites. It is cut off again before
    // the folded part is checked.
    buffer = "x";
    foldForSearchUtf8(input, buffer);
    require(buffer.front() == 'x', "foldForSearchUtf8 did not append", input);
    checkFolded(std::string_view(buffer).substr(1), input);

    sink += isSeparatorNameUtf8(input) + looksAdultUtf8(input);
    // The returned view may point into buffer, so it is read before buffer is cleared.
    sink += touch(smartCaseUtf8(input, buffer));
    buffer.clear();
    // Run here for the sanitizers alone; the case rules are compared through the QString forms
    // below.
    upperTrUtf8(input, buffer);
    lowerTrUtf8(input, buffer);
    sink += buffer.size();

    // ---- The QString forms on the same text.
    const QString text = ref::fromUtf8Form(input);
    const ParsedName viaQString = parseName(text);
    const Title titleViaQString = Title::parse(text);
    const QString folded = foldForSearch(text);
    sink += std::size_t(viaQString.name.size() + titleViaQString.name.size() + folded.size());
    // Holds the two forms against each other, on input that is not valid UTF-8 as well.
    compare("QString parseName vs UTF-8 form", input, viaQString,
        ref::fromUtf8Form(parseNameUtf8(input, true, scratch)));
    // Starts empty because foldForSearchUtf8 appends. Latin-1 is enough to convert the key, as
    // checkFolded has limited it to ASCII.
    std::string key;
    foldForSearchUtf8(input, key);
    compare("QString foldForSearch vs UTF-8 form", input, folded,
        QString::fromLatin1(key.data(), qsizetype(key.size())));

    // ---- Against the reference, for valid UTF-8.
    if (size <= MaxReferenceInput && isValidUtf8(input)) {
        // Reset for each input, so that one the engine gave up on does not silence the comparisons
        // of the next. Within an input the flag stays set, and the comparisons after it are
        // skipped too.
        referenceFailed = false;
        ref::clearEngineGaveUp();
        compare(
            "parseName", input, ref::fromUtf8Form(parseNameUtf8(input, true, scratch)), ref::parseName(text));
        // The false on both sides turns off quality stripping, the second mode of the loop above.
        compare("parseName without quality", input, ref::fromUtf8Form(parseNameUtf8(input, false, scratch)),
            ref::parseName(text, false));
        compare(
            "Title.parse", input, ref::fromUtf8Form(parseTitleUtf8(input, scratch)), ref::parseTitle(text));
        // The QString title parser is compared only here; above, its result is merely computed.
        compare("Title.parse (QString)", input, titleViaQString, ref::parseTitle(text));
        compare("smartCase", input, smartCase(text), ref::smartCase(text));
        compare("upperTr", input, upperTr(text), ref::upperTr(text));
        compare("lowerTr", input, lowerTr(text), ref::lowerTr(text));
        compare("foldForSearch", input, folded, ref::foldForSearch(text));
        compare("isSeparatorName", input, isSeparatorNameUtf8(input), ref::isSeparatorName(text));
        compare("looksAdult", input, looksAdultUtf8(input), ref::looksAdult(text));
    }

    static volatile std::size_t keep;
    // The volatile store makes the sum count as used, so the reads behind it cannot be optimized
    // away.
    keep = sink;
    return 0;
}
