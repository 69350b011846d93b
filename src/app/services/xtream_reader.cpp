/*
 * Turns the bodies of Xtream answers into the app's records. A reader gives its body to a
 * Document, walks the root with readRootObject() or readList(), captures the members it wants as
 * Raw tokens, and converts them once their object has been read. The catalogue readers share
 * readCatalog(), which moves the body into the catalogue so that the records' texts can point into
 * it; the detail, account and guide readers copy their texts into QStrings. Tokens view the body,
 * so it has to stay in place until the last conversion. Malformed JSON met on the walk throws
 * XtreamException, while a missing or odd member leads to a default, an empty value or a skipped
 * item.
 */
#include "services/xtream_reader.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/naming.h"
#include "core/utf8.h"
#include "core/vod_labels.h"

#include <QDateTime>
#include <QHash>

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The readers walk the body once with simdjson's On-Demand API. A field the
// reader needs is first captured as a view of its JSON token (no copy, no
// unescaping); the value conversions run on those views after the object has
// been read, so a repeated key simply replaces the earlier capture.

namespace orvia::xtream {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// The one text for malformed JSON, whichever check finds it.
const QString InvalidAnswer = QStringLiteral("Sunucu geçersiz yanıt verdi");
// Raised when the answer has no user_info object or its auth is not 1.
const QString RefusedLogin = QStringLiteral("Kullanıcı adı veya şifre hatalı");
const QString ClosedAccount
    = QStringLiteral("Liste hesabın sağlayıcı tarafından kapatılmış. Liste sağlayıcınla görüş.");

[[noreturn]] void invalid()
{
    // Being noreturn, this lets callers use a value right after testing it, as unescapeTo() does
    // with the result of hex4().
    throw XtreamException(InvalidAnswer);
}

void check(error_code error)
{
    // On-Demand parsing reports an error only when the walk reaches the damaged place, so each
    // access has to pass through here and not just the first.
    if (error != simdjson::SUCCESS)
        invalid();
}

// ---- the document ------------------------------------------------------

// Parses `body` in place. The parser reads up to SIMDJSON_PADDING bytes past
// the end, so the body gets that much spare capacity, and it is made the only
// owner of its bytes (bodies from the network already are both). A body that
// is not valid UTF-8 is replaced by its repaired form (malformed sequences
// become U+FFFD) before anything points into it.
class Document {
public:
    explicit Document(QByteArray& body)
    {
        // May replace the bytes of `body`, so take pointers into it, such as constData(), only
        // after the Document has been built.
        error_code error = iterate(body);
        // Only this error earns a second try: after the round trip through QString the bytes are
        // valid UTF-8, so an error that remains has another cause and goes to check().
        if (error == simdjson::UTF8_ERROR) {
            body = QString::fromUtf8(body).toUtf8();
            error = iterate(body);
        }
        check(error);
    }

    od::document& doc() { return m_doc; }

private:
    error_code iterate(QByteArray& body)
    {
        // Catalogue readers unescape into the body: it must not be shared.
        constexpr auto Padding = qsizetype(simdjson::SIMDJSON_PADDING);
        // A second owner, or one byte too little of spare capacity, is enough to force the copy.
        if (!body.isDetached() || body.capacity() - body.size() < Padding) {
            QByteArray copy;
            // Reserving before append() means that the text fills this buffer without another
            // allocation, so the padding is still there afterwards.
            copy.reserve(body.size() + Padding);
            copy.append(body.constData(), body.size());
            body = std::move(copy);
        }
        // The view owns nothing. Passing the capacity tells simdjson how much may be read past the
        // end.
        const simdjson::padded_string_view view(
            body.constData(), std::size_t(body.size()), std::size_t(body.capacity()));
        return m_parser.iterate(view).get(m_doc);
    }

    // Holds the index of the body that m_doc walks. It is declared first so that it is destroyed
    // last.
    od::parser m_parser;
    od::document m_doc;
};

[[gnu::always_inline]] inline od::json_type typeOf(od::value& value)
{
    // The type is judged by the first character and consumes nothing, so the value can still be
    // read afterwards. It does not prove the rest of the token correct.
    od::json_type type;
    check(value.type().get(type));
    return type;
}

bool objectOf(od::value& value, od::object& object)
{
    // On false the value is untouched, so a caller may go on to try arrayOf() on it, as the
    // episodes reader does.
    if (typeOf(value) != od::json_type::object)
        return false;
    check(value.get_object().get(object));
    return true;
}

bool arrayOf(od::value& value, od::array& array)
{
    if (typeOf(value) != od::json_type::array)
        return false;
    check(value.get_array().get(array));
    return true;
}

// Calls onField(key, value) for every member; `key` points at the raw key
// bytes, which are followed by the closing quote.
template <class OnField> void forEachField(od::object& object, OnField&& onField)
{
    // Members come in the order sent, repeated keys included. A callback may leave a value unread;
    // the step to the next member skips it.
    for (auto result : object) {
        od::field field;
        check(std::move(result).get(field));
        onField(field.key().raw(), field.value());
    }
}

template <class OnElement> void forEachElement(od::array& array, OnElement&& onElement)
{
    // The walk goes forward only, so an element must be read or captured during its own call.
    for (auto result : array) {
        od::value element;
        check(std::move(result).get(element)); // NOLINT(performance-move-const-arg): get() takes an rvalue
        onElement(element);
    }
}

// Keys are compared as sent (providers never escape them). Reading one byte
// past a shorter key stays inside the document or its padding.
template <std::size_t N> bool keyIs(const char* raw, const char (&name)[N])
{
    // N counts the literal's closing zero: for "name" it is 5, so four bytes are compared and
    // raw[4] must be the quote. A longer key that merely starts with "name" fails there.
    return std::memcmp(raw, name, N - 1) == 0 && raw[N - 1] == '"';
}

// A root that is a scalar is validated whole; containers are checked for
// content after them once they have been read.
void validateScalarRoot(od::document& doc, od::json_type type)
{
    // Nobody uses the scalar itself. Reading it by type is what makes simdjson check the token.
    switch (type) {
    case od::json_type::string: {
        std::string_view text;
        check(doc.get_string().get(text));
        break;
    }
    case od::json_type::number: {
        od::number number;
        check(doc.get_number().get(number));
        break;
    }
    case od::json_type::boolean: {
        bool flag = false;
        check(doc.get_bool().get(flag));
        break;
    }
    case od::json_type::null: {
        bool isNull = false;
        check(doc.is_null().get(isNull));
        // The type came from the first letter alone, so false means a token that starts like null
        // but is something else.
        if (!isNull)
            invalid();
        break;
    }
    // Arrays and objects are handled by the caller before this point.
    default:
        invalid();
    }
}

void expectEnd(od::document& doc)
{
    // After the last token there is no current location, so success means that something follows
    // the root, as in "{} {}". Call this only when the root has been walked to its end.
    if (doc.current_location().error() == simdjson::SUCCESS)
        invalid();
}

od::json_type rootType(od::document& doc)
{
    od::json_type type;
    check(doc.type().get(type));
    return type;
}

// Reads the root object with onField, or validates a root of another kind;
// answers whether the root was an object.
template <class OnField> bool readRootObject(od::document& doc, OnField&& onField)
{
    // A root of another kind is no error as long as it is well formed. The caller learns of it
    // from the result and picks its own fallback.
    const od::json_type type = rootType(doc);
    if (type == od::json_type::array) {
        od::array array;
        check(doc.get_array().get(array));
        // The empty callback is enough: stepping over the elements checks the array's structure.
        forEachElement(array, [](od::value&) {});
        expectEnd(doc);
        return false;
    }
    if (type != od::json_type::object) {
        validateScalarRoot(doc, type);
        return false;
    }
    od::object object;
    check(doc.get_object().get(object));
    forEachField(object, onField);
    expectEnd(doc);
    return true;
}

// The list reading rule: a JSON array is used as it is (its object elements
// go to onItem with their offset in the body); the account object instead of
// a list means a refused account; any other answer is an empty list.
template <class OnItem> void readList(od::document& doc, const char* bodyStart, OnItem&& onItem)
{
    if (rootType(doc) == od::json_type::array) {
        od::array array;
        check(doc.get_array().get(array));
        forEachElement(array, [&](od::value& element) {
            // Measured while the element is still unread. In "[{},{}]" the offsets are 1 and 4.
            // bodyStart must belong to the buffer that the Document parsed, not to one it has
            // replaced.
            const std::size_t offset = std::size_t(element.raw_json_token().data() - bodyStart);
            od::object object;
            // Numbers, strings and nulls between the items are passed over without an error.
            if (objectOf(element, object))
                onItem(object, offset);
        });
        expectEnd(doc);
        return;
    }
    bool account = false;
    readRootObject(doc, [&](const char* key, od::value& value) {
        if (keyIs(key, "user_info") && typeOf(value) == od::json_type::object)
            account = true;
    });
    // Thrown only after the whole object has been read, so a damaged body is reported as invalid
    // and not as an expired account.
    if (account)
        throw ListExpiredException(expiredAccountMessage(std::nullopt));
}

// ---- captured values ---------------------------------------------------

constexpr bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimJsonSpace(std::string_view token)
{
    // A raw token reaches up to the start of the next one, so "12 ," yields "12 " with its blank.
    // The front needs no trimming.
    while (!token.empty() && isJsonSpace(token.back()))
        token.remove_suffix(1);
    return token;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
[[gnu::always_inline]] inline bool isJsonNumber(std::string_view s, bool& integral)
{
    // Numbers are kept as text and not parsed by simdjson, so their grammar is checked here.
    // "-0.5e3" passes and "5." fails.
    std::size_t i = 0;
    // Returns how many digits were passed, so zero marks a place where a required digit is
    // missing.
    auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    // A leading zero must stand alone: for "01" the position stays at 1, and the length test at
    // the end refuses it.
    if (i < s.size() && s[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    integral = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        integral = false;
        if (digits() == 0)
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        // The spelling decides, not the value: "1e3" is a whole number but counts as a decimal.
        integral = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == s.size();
}

// One member value as its JSON token: for a string the bytes between the
// quotes (still escaped when `escaped`), for anything else its JSON text.
struct Raw {
    // Missing is a member that never came, Null one that was sent as null. Integer and Decimal are
    // told apart by spelling, so 5.0 is a Decimal.
    enum class Kind : unsigned char { Missing, Null, String, Integer, Decimal, Bool, Container };
    Kind kind = Kind::Missing;
    // Lets a string without a backslash be used where it stands, with no unescaping.
    bool escaped = false;
    // A view into the body, good only while the body keeps its buffer and these bytes.
    std::string_view token;

    // An empty string counts as given, so defaults chosen by this test do not replace it.
    bool given() const { return kind != Kind::Missing && kind != Kind::Null; }
};

[[gnu::always_inline]] inline Raw capture(od::value& value)
{
    Raw raw;
    // Nothing is converted here, but scalar tokens are checked in full because typeOf() looked at
    // the first character only.
    switch (typeOf(value)) {
    case od::json_type::string: {
        const std::string_view token = trimJsonSpace(value.raw_json_token());
        // The size test keeps a lone quote from passing as both the opening and the closing one.
        if (token.size() < 2 || token.front() != '"' || token.back() != '"')
            invalid();
        raw.kind = Raw::Kind::String;
        raw.token = token.substr(1, token.size() - 2);
        raw.escaped = std::memchr(raw.token.data(), '\\', raw.token.size()) != nullptr;
        break;
    }
    case od::json_type::number: {
        raw.token = trimJsonSpace(value.raw_json_token());
        bool integral = false;
        if (!isJsonNumber(raw.token, integral))
            invalid();
        raw.kind = integral ? Raw::Kind::Integer : Raw::Kind::Decimal;
        break;
    }
    case od::json_type::boolean:
        raw.token = trimJsonSpace(value.raw_json_token());
        // Comparing the whole word refuses tokens such as "tru", which the type test lets through.
        if (raw.token != "true" && raw.token != "false")
            invalid();
        raw.kind = Raw::Kind::Bool;
        break;
    case od::json_type::null:
        if (trimJsonSpace(value.raw_json_token()) != "null")
            invalid();
        raw.kind = Raw::Kind::Null;
        break;
    case od::json_type::object: {
        od::object object;
        check(value.get_object().get(object));
        // raw_json() walks to the end of the object and gives its JSON text, which textView()
        // later hands out unchanged.
        check(object.raw_json().get(raw.token));
        raw.token = trimJsonSpace(raw.token);
        raw.kind = Raw::Kind::Container;
        break;
    }
    case od::json_type::array: {
        od::array array;
        check(value.get_array().get(array));
        check(array.raw_json().get(raw.token));
        raw.token = trimJsonSpace(raw.token);
        raw.kind = Raw::Kind::Container;
        break;
    }
    }
    return raw;
}

std::optional<std::uint32_t> hex4(std::string_view s, std::size_t at)
{
    // Too few characters and a character that is no hex digit give the same empty answer; the
    // caller decides whether that is an error.
    if (at + 4 > s.size())
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = s[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = std::uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = std::uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = std::uint32_t(c - 'A' + 10);
        else
            return std::nullopt;
        // Each digit moves the earlier ones up by four bits: "00e7" runs through 0, 0, 14 and ends
        // at 14 * 16 + 7 = 231, which is U+00E7.
        value = value * 16 + digit;
    }
    return value;
}

std::size_t putUtf8(char* out, char32_t cp)
{
    // The caller has already replaced lone surrogates, so `cp` is a real character of at most
    // U+10FFFF. U+00E7 takes the second branch: 0xC0 | 3 and 0x80 | 0x27 give C3 A7.
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// JSON string content to UTF-8, written to `out`, which may be the content's
// own first byte: the result is never longer than the escaped form and is
// written behind the reading position. A lone surrogate escape becomes
// U+FFFD; any other malformed escape makes the body invalid. Returns the
// length written.
std::size_t unescapeTo(std::string_view in, char* out)
{
    char* const begin = out;
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n;) {
        const char c = in[i];
        if (c != '\\') {
            *out++ = c;
            ++i;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (i + 1 >= n)
            invalid();
        const char kind = in[i + 1];
        i += 2;
        switch (kind) {
        case '"':
            *out++ = '"';
            break;
        case '\\':
            *out++ = '\\';
            break;
        case '/':
            *out++ = '/';
            break;
        case 'b':
            *out++ = '\b';
            break;
        case 'f':
            *out++ = '\f';
            break;
        case 'n':
            *out++ = '\n';
            break;
        case 'r':
            *out++ = '\r';
            break;
        case 't':
            *out++ = '\t';
            break;
        case 'u': {
            const std::optional<std::uint32_t> unit = hex4(in, i);
            if (!unit)
                invalid();
            i += 4;
            char32_t cp = *unit;
            // A high surrogate means something only together with a low one directly behind it, so
            // the next escape is inspected before anything is written.
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                const std::optional<std::uint32_t> low
                    = i + 1 < n && in[i] == '\\' && in[i + 1] == 'u' ? hex4(in, i + 2) : std::nullopt;
                if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                    // Skips the second escape, which has now been used. In the other branch i
                    // stays, so whatever follows the lone half is read on its own.
                    i += 6;
                } else {
                    cp = utf8::Replacement;
                }
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                // A low surrogate that arrives here had no high one before it.
                cp = utf8::Replacement;
            }
            out += putUtf8(out, cp);
            break;
        }
        default:
            invalid();
        }
    }
    return std::size_t(out - begin);
}

void unescapeInto(std::string_view in, std::string& out)
{
    // The input length is the upper bound; the second resize cuts to what was written. `in` must
    // not view `out`, since resizing may move or overwrite it.
    out.resize(in.size());
    out.resize(unescapeTo(in, out.data()));
}

// Per-call scratch of the conversions.
struct Scratch {
    // Holds the last unescaped or formatted text. Views of it end with the next conversion, which
    // reuses the same memory.
    std::string text;
    std::string number;
};

std::string shortestDecimal(std::string_view token)
{
    // Parsing and printing again gives the shortest digits that read back as the same double, so
    // "4.50" becomes "4.5".
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // A number outside the range of double, such as 1e999, keeps the text it was sent with.
    if (error != std::errc() || !std::isfinite(value))
        return std::string(token);
    // Ample: the shortest form of a double needs fewer than 30 characters.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string out(buffer, written.ptr);
    // A decimal number keeps its decimal form ("100.0", not "100").
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

// The text of a value as UTF-8: a view into the body when possible, else of
// `scratch` (valid until the next conversion with it). Missing and null give
// no value.
[[gnu::always_inline]] inline std::optional<std::string_view> textView(const Raw& raw, Scratch& scratch)
{
    switch (raw.kind) {
    case Raw::Kind::Missing:
    case Raw::Kind::Null:
        return std::nullopt;
    case Raw::Kind::String:
        // The common way out: the view points into the body itself, and no bytes are copied.
        if (!raw.escaped)
            return raw.token;
        unescapeInto(raw.token, scratch.text);
        return std::string_view(scratch.text);
    case Raw::Kind::Integer:
        // Minus zero is written as plain zero. The result views a literal, not the body, so keep()
        // will put it into the pool.
        if (raw.token == "-0")
            return std::string_view("0");
        return raw.token;
    case Raw::Kind::Decimal:
        scratch.text = shortestDecimal(raw.token);
        return std::string_view(scratch.text);
    case Raw::Kind::Bool:
    case Raw::Kind::Container:
        // These give their JSON text as sent, so true becomes "true" and an object its whole
        // source.
        return raw.token;
    }
    return std::nullopt;
}

bool insideOf(std::string_view part, const QByteArray& bytes)
{
    // Compares addresses, not contents: equal text held elsewhere is not inside.
    return part.data() >= bytes.constData() && part.data() + part.size() <= bytes.constData() + bytes.size();
}

// Keeps a text in the catalogue: views of the body stay views, other texts
// (unescaped, formatted, literals) are copied into the pool.
Text keep(std::string_view text, const QByteArray& source, TextPool& pool)
{
    // `source` must be the body that the catalogue itself owns, because the kept view lives as
    // long as the records do.
    return insideOf(text, source) ? Text(text) : pool.store(text);
}

std::optional<qint64> integerOfText(std::string_view text)
{
    return parseDecimalInteger(utf8::trim(text));
}

[[gnu::always_inline]] inline std::optional<qint64> integerOf(const Raw& raw, Scratch& scratch)
{
    // Accepts both 5 and "5", as the same member may come in either form.
    switch (raw.kind) {
    case Raw::Kind::Integer:
        return parseDecimalInteger(raw.token);
    case Raw::Kind::String:
        // A String always has a text, so the dereference needs no test.
        return integerOfText(*textView(raw, scratch));
    default:
        // A decimal's text ("5.0"), true, false and containers are no integers.
        return std::nullopt;
    }
}

std::optional<int> smallIntegerOf(const Raw& raw, Scratch& scratch)
{
    const std::optional<qint64> value = integerOf(raw, scratch);
    // Tested before narrowing: 3000000000 gives no value instead of a wrapped negative number.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

std::optional<double> decimalOf(const Raw& raw, Scratch& scratch)
{
    // The kinds let through here all have a text, which the dereference below depends on.
    if (raw.kind != Raw::Kind::String && raw.kind != Raw::Kind::Integer && raw.kind != Raw::Kind::Decimal)
        return std::nullopt;
    std::string_view text = utf8::trim(*textView(raw, scratch));
    // std::from_chars refuses a leading plus, so "+7.5" loses it and reads as 7.5. "+-5" keeps its
    // plus and so fails to parse.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text, as in "7.5/10". The finite test refuses "inf" and "nan",
    // which from_chars would accept.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Seconds to milliseconds, saturating far outside any real date (the records
// reserve the lowest value for "no instant").
EpochMs msFromSeconds(qint64 seconds)
{
    // The largest qint64 divided by 1000 is 9223372036854775. One less, times 1000, still fits,
    // and its negative stays above the lowest value.
    constexpr qint64 Limit = std::numeric_limits<qint64>::max() / 1000 - 1;
    return std::clamp(seconds, -Limit, Limit) * 1000;
}

std::optional<EpochMs> instantOf(const Raw& raw, Scratch& scratch)
{
    // Takes zero and negative seconds as real instants, unlike timeOf().
    const std::optional<qint64> seconds = integerOf(raw, scratch);
    return seconds ? std::optional<EpochMs>(msFromSeconds(*seconds)) : std::nullopt;
}

// "time of": none below one second.
std::optional<EpochMs> timeOf(const Raw& raw, Scratch& scratch)
{
    const std::optional<qint64> seconds = integerOf(raw, scratch);
    // A time sent as 0 therefore gives none, not the first second of 1970.
    return seconds && *seconds >= 1 ? std::optional<EpochMs>(msFromSeconds(*seconds)) : std::nullopt;
}

std::optional<std::chrono::seconds> secondsOf(const Raw& raw, Scratch& scratch)
{
    const std::optional<qint64> seconds = integerOf(raw, scratch);
    return seconds && *seconds >= 1 ? std::optional<std::chrono::seconds>(*seconds) : std::nullopt;
}

std::optional<double> ratingOf(const Raw& raw, Scratch& scratch)
{
    const std::optional<double> value = decimalOf(raw, scratch);
    // A rating of 0 or below counts as not rated.
    return value && *value > 0 ? value : std::nullopt;
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The text of a value as a QString; missing and null give a null QString.
QString stringOf(const Raw& raw, Scratch& scratch)
{
    const std::optional<std::string_view> text = textView(raw, scratch);
    // Not trimmed. The null QString compares unequal to "1", so a missing auth or is_trial needs
    // no test of its own.
    return text ? toQString(*text) : QString();
}

std::optional<QString> optionalTextOf(const Raw& raw, Scratch& scratch)
{
    const std::optional<std::string_view> text = textView(raw, scratch);
    if (!text)
        return std::nullopt;
    const std::string_view trimmed = utf8::trim(*text);
    // Blank text counts as none, which lets callers fall back to another source.
    return trimmed.empty() ? std::nullopt : std::optional<QString>(toQString(trimmed));
}

std::optional<QString> pictureOf(const Raw& raw, Scratch& scratch)
{
    const std::optional<std::string_view> text = textView(raw, scratch);
    if (!text)
        return std::nullopt;
    const std::string_view trimmed = utf8::trim(*text);
    // Only the beginning is tested, with case, so "https" passes too. Relative paths and other
    // texts give no picture.
    return trimmed.starts_with("http") ? std::optional<QString>(toQString(trimmed)) : std::nullopt;
}

// ---- catalogue building ------------------------------------------------

// Texts of a catalogue answer, kept in the catalogue. Every text stays in the
// body: escaped strings are unescaped where they stand (the result is never
// longer), so records point into the body for them too. Each captured value
// is converted once. Texts that are not in the body (formatted numbers,
// literals) go to the pool.
class Keeper {
public:
    // `source` is the body being read, owned by the catalogue alone.
    Keeper(QByteArray& source, TextPool& pool)
        : m_source(source)
        , m_base(source.data())
        , m_pool(pool)
    {
    }

    // The text of a value; empty text when missing or null.
    Text text(const Raw& raw)
    {
        // Left untrimmed, so that a category id matches the listed one byte for byte.
        const std::optional<std::string_view> text = view(raw);
        return text ? keep(*text, m_source, m_pool) : Text(std::string_view());
    }
    Text trimmed(const Raw& raw)
    {
        const std::optional<std::string_view> text = view(raw);
        // Trimming only narrows the view, so a text that stood in the body stays there.
        return text ? keep(utf8::trim(*text), m_source, m_pool) : Text(std::string_view());
    }
    Text picture(const Raw& raw)
    {
        const std::optional<std::string_view> text = view(raw);
        if (!text)
            return Text::absent();
        const std::string_view trimmed = utf8::trim(*text);
        return trimmed.starts_with("http") ? keep(trimmed, m_source, m_pool) : Text::absent();
    }
    Text optionalText(const Raw& raw)
    {
        const std::optional<std::string_view> text = view(raw);
        if (!text)
            return Text::absent();
        const std::string_view trimmed = utf8::trim(*text);
        return trimmed.empty() ? Text::absent() : keep(trimmed, m_source, m_pool);
    }
    // The live logo: not trimmed.
    Text httpText(const Raw& raw)
    {
        const std::optional<std::string_view> text = view(raw);
        return text && text->starts_with("http") ? keep(*text, m_source, m_pool) : Text::absent();
    }
    Text store(std::string_view text) { return m_pool.store(text); }
    // The same scratch that view() uses. Texts already kept are not affected, because keep()
    // copies scratch text into the pool.
    Scratch& scratch() { return m_scratch; }

private:
    std::optional<std::string_view> view(const Raw& raw)
    {
        // Only escaped strings are rewritten in the body. A formatted number lands in the scratch,
        // from where keep() copies it.
        if (raw.kind != Raw::Kind::String || !raw.escaped)
            return textView(raw, m_scratch);
        // The token is read-only; its distance from m_base gives the same place through a writable
        // pointer.
        char* at = m_base + (raw.token.data() - m_base);
        // The walk has already passed these bytes, so the parser does not meet the altered text.
        // The token is spent afterwards: a second pass would read an unescaped backslash as the
        // start of a new escape.
        return std::string_view(at, unescapeTo(raw.token, at));
    }

    const QByteArray& m_source;
    // Taken once the Document has settled the buffer. Anything that moved the body later would
    // leave it dangling.
    char* m_base;
    TextPool& m_pool;
    Scratch m_scratch;
};

// The categories of a catalogue under construction, in insertion order.
class CategoryTable {
public:
    explicit CategoryTable(const QList<ListedCategory>& listed)
    {
        // A little room for categories that turn up only in the items.
        m_entries.reserve(std::size_t(listed.size()) + 8);
        for (const ListedCategory& category : listed)
            append(category.id.toUtf8(), category.id, category.name);
    }

    // Counts one item into the category with this id, appending a "Diğer"
    // category for an id that is not listed. Items of a category usually come
    // together, so the previous id is checked first.
    void countInto(std::string_view id)
    {
        // m_hasLast is needed because m_lastId starts empty: a first item with an empty id would
        // otherwise match it and count into entry 0, whatever that is.
        if (!(m_hasLast && id == m_lastId)) {
            const auto it = m_index.find(id);
            if (it != m_index.end()) {
                m_lastIndex = it->second;
            } else {
                m_lastIndex = m_entries.size();
                // Each unlisted id gets an entry of its own, so several categories can carry this
                // name.
                append(QByteArray(id.data(), qsizetype(id.size())), toQString(id), QStringLiteral("Diğer"));
            }
            // Keeps a view only, so `id` must outlive the call. The readers pass texts held by the
            // Keeper, in the body or the pool.
            m_lastId = id;
            m_hasLast = true;
        }
        ++m_entries[m_lastIndex].count;
    }

    std::vector<Category> categories() const
    {
        std::vector<Category> out;
        for (const Entry& entry : m_entries) {
            // Categories without items are left out. The others keep their order: the listed ones
            // first, then the unlisted ones as they first appeared.
            if (entry.count > 0) {
                out.emplace_back(entry.id, entry.name);
                out.back().addToCount(entry.count);
            }
        }
        return out;
    }

private:
    struct Entry {
        // Owns the bytes that m_index looks up by, so it must not change once the entry has been
        // added.
        QByteArray key;
        QString id;
        QString name;
        int count = 0;
    };

    // The index keys view the entries' own bytes, which stay in place when
    // the vector moves them.
    void append(QByteArray key, QString id, QString name)
    {
        const std::size_t index = m_entries.size();
        m_entries.push_back({ std::move(key), std::move(id), std::move(name), 0 });
        // The view is taken from the stored key, not from the parameter, which has been moved
        // from. If an id is appended twice, try_emplace keeps the first index.
        const QByteArray& bytes = m_entries.back().key;
        m_index.try_emplace(std::string_view(bytes.constData(), std::size_t(bytes.size())), index);
    }

    std::vector<Entry> m_entries;
    std::unordered_map<std::string_view, std::size_t> m_index;
    std::string_view m_lastId;
    std::size_t m_lastIndex = 0;
    bool m_hasLast = false;
};

// Sizes the item vector from the bytes the first items took, instead of
// growing it by doubling through a 100 MB answer.
template <class Item> class ItemSizer {
public:
    ItemSizer(std::vector<Item>& items, std::size_t bodySize)
        : m_items(items)
        , m_bodySize(bodySize)
    {
    }

    void seen(std::size_t offset)
    {
        // Called before each item is read, so at 512 kept items `offset` is the number of bytes
        // that they, and the items skipped between them, took up.
        if (m_done || m_items.size() != Sample)
            return;
        m_done = true;
        if (offset == 0)
            return;
        // With an offset of 153600 an item takes 300 bytes. A body of 30000000 bytes then promises
        // 100000 items, and the margin makes that 110064.
        const double perItem = double(offset) / double(Sample);
        // A head unlike the rest of the answer must not reserve for millions
        // of items that never come: past the clamp the vector grows as items
        // really arrive.
        const double expected = std::min(double(m_bodySize) / perItem * 1.1 + 64, double(MaxReserved));
        // The second bound holds whatever the estimate says: no body can hold more items than its
        // size divided by the shortest one.
        m_items.reserve(std::min(std::size_t(expected), m_bodySize / MinItemBytes));
    }

    void finish()
    {
        // Shrinking copies or moves the records, so it waits for a real gain. With 1000 items the
        // limit is 250 + 512 = 762 spare places: a capacity of 1700 stays, one of 2000 is cut.
        if (m_items.capacity() - m_items.size() > m_items.size() / 4 + Sample)
            m_items.shrink_to_fit();
    }

private:
    static constexpr std::size_t Sample = 512;
    // The estimate's ceiling (under 90 MB of records), above the largest
    // catalogues seen; longer ones grow by doubling past it.
    static constexpr std::size_t MaxReserved = std::size_t(1) << 19;
    // The shortest item an answer can hold: "{}," .
    static constexpr std::size_t MinItemBytes = 3;
    std::vector<Item>& m_items;
    std::size_t m_bodySize;
    bool m_done = false;
};

template <class Item, class ReadItem>
Catalog<Item> readCatalog(QByteArray body, const QList<ListedCategory>& listed, ReadItem&& readItem)
{
    auto data = std::make_shared<CatalogData<Item>>();
    // The body moves in before parsing, so that the views taken on the walk point into the
    // catalogue's own buffer.
    data->source = std::move(body);
    // Must come before the Keeper and the calls to constData() below, since it may replace the
    // bytes of the source.
    Document document(data->source);
    CategoryTable table(listed);
    Keeper keeper(data->source, data->pool);
    ItemSizer<Item> sizer(data->items, std::size_t(data->source.size()));
    readList(document.doc(), data->source.constData(), [&](od::object& object, std::size_t offset) {
        // Runs before the item is added, because the estimate needs the offset at which the
        // sampled items end.
        sizer.seen(offset);
        readItem(object, keeper, table, *data);
    });
    sizer.finish();
    // Taken after the walk, when the counts are final and the unlisted categories have been added.
    data->categories = table.categories();
    // Comes last, when items and categories are complete, and still runs on the thread that reads.
    data->deriveAll();
    return Catalog<Item>(std::move(data));
}

} // namespace

// ---- categories --------------------------------------------------------

QList<ListedCategory> readCategories(QByteArray body)
{
    Document document(body);
    QList<ListedCategory> out;
    // Maps an id to its position in `out`, so that a repeated id is found without a search.
    QHash<QString, qsizetype> index;
    Scratch scratch;
    readList(document.doc(), body.constData(), [&](od::object& object, std::size_t) {
        Raw id;
        Raw name;
        forEachField(object, [&](const char* key, od::value& value) {
            if (keyIs(key, "category_id"))
                id = capture(value);
            else if (keyIs(key, "category_name"))
                name = capture(value);
        });
        // Defaults stand in for members that are missing or null; an empty string is kept as it
        // is.
        ListedCategory category { id.given() ? stringOf(id, scratch) : QStringLiteral("null"),
            name.given() ? stringOf(name, scratch) : QStringLiteral("Kategori") };
        const auto it = index.constFind(category.id);
        if (it != index.constEnd()) {
            // A repeated id takes the later name but keeps the place of the first.
            out[*it] = std::move(category);
        } else {
            // Inserted before the append, while out.size() is still the position of the new entry.
            index.insert(category.id, out.size());
            out.append(std::move(category));
        }
    });
    return out;
}

// ---- live channels -----------------------------------------------------

Catalog<Channel> readLiveStreams(
    QByteArray body, const QList<ListedCategory>& categories, const LiveAddress& address)
{
    // Counts the channels kept so far. It supplies the number and the name of a channel that was
    // sent without one.
    qint64 accepted = 0;
    // One object serves all items, so a member not assigned anew for each item would carry over
    // from the previous channel.
    Channel::Fields fields;
    fields.idKind = 'x';
    return readCatalog<Channel>(std::move(body), categories,
        [&](od::object& object, Keeper& keeper, CategoryTable& table, CatalogData<Channel>& data) {
            Raw streamId;
            Raw name;
            Raw num;
            Raw categoryId;
            Raw icon;
            Raw added;
            forEachField(object, [&](const char* key, od::value& value) {
                // The first letter rules out most names before any comparison. For an empty key it
                // is the closing quote, which falls to the default.
                switch (key[0]) {
                case 's':
                    if (keyIs(key, "stream_id"))
                        streamId = capture(value);
                    else if (keyIs(key, "stream_icon"))
                        icon = capture(value);
                    break;
                case 'n':
                    if (keyIs(key, "name"))
                        name = capture(value);
                    else if (keyIs(key, "num"))
                        num = capture(value);
                    break;
                case 'c':
                    if (keyIs(key, "category_id"))
                        categoryId = capture(value);
                    break;
                case 'a':
                    if (keyIs(key, "added"))
                        added = capture(value);
                    break;
                default:
                    break;
                }
            });
            // Without an id no stream address can be built, so the entry is dropped. 12 and "12"
            // are both accepted.
            const std::optional<qint64> id = integerOf(streamId, keeper.scratch());
            if (!id)
                return;
            fields.name = keeper.trimmed(name);
            // Separator entries leave before they are counted, so the category counts and
            // `accepted` cover real channels only.
            if (isSeparatorNameUtf8(fields.name.view()))
                return;
            fields.categoryId = keeper.text(categoryId);
            table.countInto(fields.categoryId.view());
            ++accepted;
            // Without a usable num the channel takes its position among the kept ones.
            fields.number = integerOf(num, keeper.scratch()).value_or(accepted);
            // Unlike a movie or series, a channel without a name is kept and gets a made-up one:
            // the seventh becomes "Kanal 7".
            if (fields.name.isEmpty())
                fields.name = keeper.store("Kanal " + std::to_string(accepted));
            fields.logo = keeper.httpText(icon);
            fields.idNumber = *id;
            fields.added = timeOf(added, keeper.scratch());

            const std::string number = std::to_string(*id);
            // The 1 is for the dot. A prefix of 30 bytes, id 12345 and "ts" need 30 + 5 + 1 + 2 =
            // 38 bytes.
            const std::size_t size = std::size_t(address.prefix.size()) + number.size() + 1
                + std::size_t(address.extension.size());
            // The address is written straight into the pool, with no temporary string. The copies
            // below must fill exactly `size` bytes, in the order that liveUrl() uses.
            char* url = data.pool.allocate(size);
            char* out = std::copy(address.prefix.cbegin(), address.prefix.cend(), url);
            out = std::copy(number.cbegin(), number.cend(), out);
            *out++ = '.';
            std::copy(address.extension.cbegin(), address.extension.cend(), out);
            fields.url = Text(std::string_view(url, size));

            data.items.emplace_back(fields, &data.pool);
        });
}

// ---- movies and series -------------------------------------------------

Catalog<Movie> readMovies(QByteArray body, const QList<ListedCategory>& categories)
{
    // Reused for all movies, so each member has to be set again for each one.
    Movie::Fields fields;
    // Filled on first need and then shared, so the pool holds "mp4" once however many movies lack
    // an extension.
    Text defaultExtension;
    return readCatalog<Movie>(std::move(body), categories,
        [&](od::object& object, Keeper& keeper, CategoryTable& table, CatalogData<Movie>& data) {
            Raw streamId;
            Raw name;
            Raw added;
            Raw categoryId;
            Raw icon;
            Raw rating;
            Raw extension;
            forEachField(object, [&](const char* key, od::value& value) {
                switch (key[0]) {
                case 's':
                    if (keyIs(key, "stream_id"))
                        streamId = capture(value);
                    else if (keyIs(key, "stream_icon"))
                        icon = capture(value);
                    break;
                case 'n':
                    if (keyIs(key, "name"))
                        name = capture(value);
                    break;
                case 'a':
                    if (keyIs(key, "added"))
                        added = capture(value);
                    break;
                case 'c':
                    if (keyIs(key, "category_id"))
                        categoryId = capture(value);
                    else if (keyIs(key, "container_extension"))
                        extension = capture(value);
                    break;
                case 'r':
                    if (keyIs(key, "rating"))
                        rating = capture(value);
                    break;
                default:
                    break;
                }
            });
            const std::optional<qint64> id = integerOf(streamId, keeper.scratch());
            if (!id)
                return;
            fields.name = keeper.trimmed(name);
            // A movie without a name is dropped, since there is nothing to show it by.
            if (fields.name.isEmpty() || isSeparatorNameUtf8(fields.name.view()))
                return;
            fields.streamId = *id;
            fields.added = instantOf(added, keeper.scratch());
            fields.categoryId = keeper.text(categoryId);
            fields.poster = keeper.picture(icon);
            fields.rating = ratingOf(rating, keeper.scratch());
            if (extension.given()) {
                fields.extension = keeper.text(extension);
            } else {
                if (!defaultExtension.present())
                    defaultExtension = keeper.store("mp4");
                fields.extension = defaultExtension;
            }
            // Counts only after the last reason to skip, which keeps the count equal to the movies
            // added.
            table.countInto(fields.categoryId.view());
            data.items.emplace_back(fields, &data.pool);
        });
}

Catalog<Series> readSeries(QByteArray body, const QList<ListedCategory>& categories)
{
    Series::Fields fields;
    return readCatalog<Series>(std::move(body), categories,
        [&](od::object& object, Keeper& keeper, CategoryTable& table, CatalogData<Series>& data) {
            Raw seriesId;
            Raw name;
            Raw categoryId;
            Raw cover;
            Raw rating;
            Raw plot;
            Raw genre;
            // The two spellings are captured apart, so that their order in the answer does not
            // decide which one wins.
            Raw releaseDate;
            Raw releaseDateOld;
            Raw lastModified;
            forEachField(object, [&](const char* key, od::value& value) {
                if (keyIs(key, "series_id"))
                    seriesId = capture(value);
                else if (keyIs(key, "name"))
                    name = capture(value);
                else if (keyIs(key, "category_id"))
                    categoryId = capture(value);
                else if (keyIs(key, "cover"))
                    cover = capture(value);
                else if (keyIs(key, "rating"))
                    rating = capture(value);
                else if (keyIs(key, "plot"))
                    plot = capture(value);
                else if (keyIs(key, "genre"))
                    genre = capture(value);
                else if (keyIs(key, "releaseDate"))
                    releaseDate = capture(value);
                else if (keyIs(key, "release_date"))
                    releaseDateOld = capture(value);
                else if (keyIs(key, "last_modified"))
                    lastModified = capture(value);
            });
            const std::optional<qint64> id = integerOf(seriesId, keeper.scratch());
            if (!id)
                return;
            fields.name = keeper.trimmed(name);
            if (fields.name.isEmpty() || isSeparatorNameUtf8(fields.name.view()))
                return;
            fields.seriesId = *id;
            fields.categoryId = keeper.text(categoryId);
            fields.cover = keeper.picture(cover);
            fields.rating = ratingOf(rating, keeper.scratch());
            fields.plot = keeper.optionalText(plot);
            fields.genre = keeper.optionalText(genre);
            // The year is assigned only when one can be read, so without this reset a series
            // without a date would inherit the year of the one before.
            fields.releaseYear.reset();
            const Raw& date = releaseDate.given() ? releaseDate : releaseDateOld;
            // Read through the scratch and not through the Keeper, because only the number is kept
            // and the body need not change.
            if (const std::optional<std::string_view> text = textView(date, keeper.scratch())) {
                // "2019-05-03" is cut at the first dash and gives 2019. Without a dash find()
                // returns npos, and the whole text is tried.
                const std::optional<qint64> year = integerOfText(text->substr(0, text->find('-')));
                if (year && *year >= std::numeric_limits<int>::min()
                    && *year <= std::numeric_limits<int>::max())
                    fields.releaseYear = int(*year);
            }
            fields.lastModified = timeOf(lastModified, keeper.scratch());
            table.countInto(fields.categoryId.view());
            data.items.emplace_back(fields, &data.pool);
        });
}

// ---- account -----------------------------------------------------------

AccountInfo readAccount(QByteArray body)
{
    Document document(body);
    Raw auth;
    Raw status;
    Raw expDate;
    Raw maxConnections;
    Raw activeConnections;
    Raw isTrial;
    bool hasUserInfo = false;
    readRootObject(document.doc(), [&](const char* key, od::value& value) {
        if (!keyIs(key, "user_info"))
            return;
        od::object userInfo;
        hasUserInfo = objectOf(value, userInfo);
        // If user_info is repeated, the last one counts alone. Clearing first keeps members of the
        // earlier one from mixing in.
        auth = status = expDate = maxConnections = activeConnections = isTrial = Raw();
        if (!hasUserInfo)
            return;
        forEachField(userInfo, [&](const char* field, od::value& member) {
            if (keyIs(field, "auth"))
                auth = capture(member);
            else if (keyIs(field, "status"))
                status = capture(member);
            else if (keyIs(field, "exp_date"))
                expDate = capture(member);
            else if (keyIs(field, "max_connections"))
                maxConnections = capture(member);
            else if (keyIs(field, "active_cons"))
                activeConnections = capture(member);
            else if (keyIs(field, "is_trial"))
                isTrial = capture(member);
        });
    });
    Scratch scratch;
    // Comparing the text accepts both 1 and "1", while true gives "true" and is refused.
    if (!hasUserInfo || stringOf(auth, scratch) != QLatin1String("1"))
        throw XtreamException(RefusedLogin);

    AccountInfo account;
    account.status = status.given() ? stringOf(status, scratch) : QStringLiteral("Active");
    // Lowered for the comparison only; the account keeps the status as sent. Expiry is not judged
    // here but left to the caller.
    const QString lowered = account.status.toLower();
    if (lowered == QLatin1String("banned") || lowered == QLatin1String("disabled"))
        throw XtreamException(ClosedAccount);
    account.expiresAt = instantOf(expDate, scratch);
    // A missing or unreadable count stays empty and does not become 0.
    account.maxConnections = smallIntegerOf(maxConnections, scratch);
    account.activeConnections = smallIntegerOf(activeConnections, scratch);
    account.isTrial = stringOf(isTrial, scratch) == QLatin1String("1");
    return account;
}

QString expiredAccountMessage(std::optional<EpochMs> end)
{
    // Without a date the text can only suspect an expiry. This form serves a refused status and an
    // account object sent in place of a list.
    if (!end) {
        return QStringLiteral("Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; "
                              "liste sağlayıcınla görüş.");
    }
    return expiredListMessage(*end);
}

// ---- series details ----------------------------------------------------

namespace {

// The first element of an array member ("backdrop_path"); Missing when the
// value is not an array or the array is empty.
Raw firstElement(od::value& value)
{
    Raw first;
    od::array array;
    if (!arrayOf(value, array))
        return first;
    // A flag of its own marks the first element, so a leading null remains the answer and a later
    // picture does not take its place.
    bool seen = false;
    forEachElement(array, [&](od::value& element) {
        if (!seen)
            first = capture(element);
        seen = true;
    });
    return first;
}

// The captured members of one episode, still unconverted. The tokens view the body, so they may
// wait in a list until the walk is over.
struct RawEpisode {
    Raw season;
    Raw episodeNum;
    Raw title;
    Raw id;
    Raw extension;
    Raw plot;
    Raw duration;
    Raw image;
};

RawEpisode captureEpisode(od::object& object)
{
    RawEpisode episode;
    forEachField(object, [&](const char* key, od::value& value) {
        if (keyIs(key, "season")) {
            episode.season = capture(value);
        } else if (keyIs(key, "episode_num")) {
            episode.episodeNum = capture(value);
        } else if (keyIs(key, "title")) {
            episode.title = capture(value);
        } else if (keyIs(key, "id")) {
            episode.id = capture(value);
        } else if (keyIs(key, "container_extension")) {
            episode.extension = capture(value);
        } else if (keyIs(key, "info")) {
            // These three come from the info object alone, so a repeated info replaces them
            // together, and one that is not an object leaves them missing.
            episode.plot = episode.duration = episode.image = Raw();
            od::object info;
            if (!objectOf(value, info))
                return;
            forEachField(info, [&](const char* field, od::value& member) {
                if (keyIs(field, "plot"))
                    episode.plot = capture(member);
                else if (keyIs(field, "duration_secs"))
                    episode.duration = capture(member);
                else if (keyIs(field, "movie_image"))
                    episode.image = capture(member);
            });
        }
    });
    return episode;
}

// Groups episodes by season, with the seasons in the order in which they first appear. Episodes
// are sorted only in take(), as their numbers may arrive in any order.
class SeasonCollector {
public:
    void add(const RawEpisode& raw, Scratch& scratch)
    {
        // The id is part of the stream address, so an episode without one could not be played.
        if (!raw.id.given())
            return;
        const int season = smallIntegerOf(raw.season, scratch).value_or(1);
        // This reference holds until listOf() adds another season, which may move the lists.
        // Nothing below calls it again.
        QList<Episode>& list = listOf(season);
        Episode episode;
        episode.season = season;
        // Without a number the episode takes the next position in its season: after three others
        // it becomes 4.
        episode.episodeNum = smallIntegerOf(raw.episodeNum, scratch).value_or(int(list.size()) + 1);
        const std::optional<std::string_view> title = textView(raw.title, scratch);
        // May view the scratch, so the title has to be finished before the id below is converted
        // and overwrites it.
        const std::string_view rawTitle = title ? utf8::trim(*title) : std::string_view();
        episode.title = rawTitle.empty() ? QStringLiteral("Bölüm %1").arg(episode.episodeNum)
                                         : parseName(toQString(rawTitle)).name;
        episode.id = stringOf(raw.id, scratch);
        episode.extension = raw.extension.given() ? stringOf(raw.extension, scratch) : QStringLiteral("mp4");
        episode.plot = optionalTextOf(raw.plot, scratch);
        episode.duration = secondsOf(raw.duration, scratch);
        episode.image = pictureOf(raw.image, scratch);
        list.append(std::move(episode));
    }

    std::vector<std::pair<int, QList<Episode>>> take()
    {
        // The sort is stable, so episodes with the same number keep the order in which they were
        // sent.
        for (auto& [season, list] : m_seasons)
            std::stable_sort(list.begin(), list.end(),
                [](const Episode& a, const Episode& b) { return a.episodeNum < b.episodeNum; });
        // Empties the collector while m_index still holds the old positions, so take() ends its
        // use.
        return std::move(m_seasons);
    }

private:
    QList<Episode>& listOf(int season)
    {
        const auto it = m_index.constFind(season);
        if (it != m_index.constEnd())
            return m_seasons[*it].second;
        // Inserted first, while the size is still the index that the new season is about to get.
        m_index.insert(season, m_seasons.size());
        m_seasons.emplace_back(season, QList<Episode>());
        return m_seasons.back().second;
    }

    std::vector<std::pair<int, QList<Episode>>> m_seasons;
    QHash<int, std::size_t> m_index;
};

} // namespace

SeriesInfo readSeriesInfo(
    QByteArray body, const std::optional<QString>& seriesPlot, const std::optional<QString>& seriesGenre)
{
    Document document(body);
    Raw plot;
    Raw cast;
    Raw genre;
    Raw backdrop;
    std::vector<RawEpisode> episodes;
    const bool isObject = readRootObject(document.doc(), [&](const char* key, od::value& value) {
        if (keyIs(key, "info")) {
            // A later info object replaces an earlier one as a whole.
            plot = cast = genre = backdrop = Raw();
            od::object info;
            if (!objectOf(value, info))
                return;
            forEachField(info, [&](const char* field, od::value& member) {
                if (keyIs(field, "plot"))
                    plot = capture(member);
                else if (keyIs(field, "cast"))
                    cast = capture(member);
                else if (keyIs(field, "genre"))
                    genre = capture(member);
                else if (keyIs(field, "backdrop_path"))
                    backdrop = firstElement(member);
            });
        } else if (keyIs(key, "episodes")) {
            episodes.clear();
            // Shared by the shapes below; elements that are not objects are passed over.
            auto takeObject = [&](od::value& element) {
                od::object episode;
                if (objectOf(element, episode))
                    episodes.push_back(captureEpisode(episode));
            };
            od::object seasons;
            od::array list;
            // The episodes come either as an object with one array per season or as an array. The
            // keys of the object are ignored, because the season is taken from the episode itself.
            if (objectOf(value, seasons)) {
                forEachField(seasons, [&](const char*, od::value& season) {
                    od::array items;
                    if (arrayOf(season, items))
                        forEachElement(items, takeObject);
                });
            } else if (arrayOf(value, list)) {
                // In the array form an element may be an episode or a whole list of them, and both
                // can occur side by side.
                forEachElement(list, [&](od::value& element) {
                    od::array nested;
                    if (arrayOf(element, nested))
                        forEachElement(nested, takeObject);
                    else
                        takeObject(element);
                });
            }
        }
    });
    if (!isObject)
        return SeriesInfo::empty();

    Scratch scratch;
    SeriesInfo info;
    SeasonCollector seasons;
    // Converted only now, when the walk is over and a repeated "episodes" member can no longer
    // replace the list.
    for (const RawEpisode& episode : episodes)
        seasons.add(episode, scratch);
    info.episodes = seasons.take();
    info.plot = optionalTextOf(plot, scratch);
    // The catalogue's text steps in when the details are missing, null or blank.
    if (!info.plot)
        info.plot = seriesPlot;
    info.cast = optionalTextOf(cast, scratch);
    info.genre = optionalTextOf(genre, scratch);
    if (!info.genre)
        info.genre = seriesGenre;
    info.backdrop = pictureOf(backdrop, scratch);
    return info;
}

// ---- movie details -----------------------------------------------------

MovieInfo readMovieInfo(QByteArray body, const std::optional<QString>& moviePoster)
{
    Document document(body);
    Raw plot;
    Raw description;
    Raw cast;
    Raw actors;
    Raw director;
    Raw genre;
    Raw releaseDate;
    Raw releaseDateOld;
    Raw duration;
    Raw backdrop;
    Raw image;
    // The result is not needed: if the root is no object or has no info, the captures stay
    // missing, and the movie keeps only the poster passed in.
    readRootObject(document.doc(), [&](const char* key, od::value& value) {
        if (!keyIs(key, "info"))
            return;
        // Clears the members of an earlier info object, so that two of them are never mixed.
        plot = description = cast = actors = director = genre = Raw();
        releaseDate = releaseDateOld = duration = backdrop = image = Raw();
        od::object info;
        if (!objectOf(value, info))
            return;
        forEachField(info, [&](const char* field, od::value& member) {
            if (keyIs(field, "plot"))
                plot = capture(member);
            else if (keyIs(field, "description"))
                description = capture(member);
            else if (keyIs(field, "cast"))
                cast = capture(member);
            else if (keyIs(field, "actors"))
                actors = capture(member);
            else if (keyIs(field, "director"))
                director = capture(member);
            else if (keyIs(field, "genre"))
                genre = capture(member);
            else if (keyIs(field, "releasedate"))
                releaseDate = capture(member);
            else if (keyIs(field, "release_date"))
                releaseDateOld = capture(member);
            else if (keyIs(field, "duration_secs"))
                duration = capture(member);
            else if (keyIs(field, "backdrop_path"))
                backdrop = firstElement(member);
            else if (keyIs(field, "movie_image"))
                image = capture(member);
        });
    });

    Scratch scratch;
    // Picks between two spellings of one member. The second is used if the first is missing, null
    // or blank, so an empty plot does not hide a description.
    auto either = [&](const Raw& first, const Raw& second) {
        std::optional<QString> text = optionalTextOf(first, scratch);
        return text ? text : optionalTextOf(second, scratch);
    };
    MovieInfo info;
    info.plot = either(plot, description);
    info.cast = either(cast, actors);
    info.director = optionalTextOf(director, scratch);
    info.genre = optionalTextOf(genre, scratch);
    info.releaseDate = either(releaseDate, releaseDateOld);
    info.duration = secondsOf(duration, scratch);
    info.backdrop = pictureOf(backdrop, scratch);
    info.poster = pictureOf(image, scratch);
    // Falls back to the catalogue's poster when the details bring no http address.
    if (!info.poster)
        info.poster = moviePoster;
    return info;
}

// ---- short guide -------------------------------------------------------

namespace {

bool isValidUtf8(const QByteArray& bytes)
{
    // The raw bytes are tested, because QString::fromUtf8() would replace bad sequences silently
    // and make a wrong decoding look like text.
    return simdjson::validate_utf8(bytes.constData(), std::size_t(bytes.size()));
}

// Base64 (either alphabet, padded to whole quads) holding UTF-8; else the
// text as received.
QString decodeTitle(const QString& text)
{
    const QByteArray ascii = text.toUtf8();
    // Padded Base64 comes in groups of four, so any other length is plain text.
    if (ascii.size() % 4 != 0)
        return text;
    // The alphabets differ in two characters only, so the second round matters for texts with "-"
    // or "_".
    for (const auto alphabet : { QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding }) {
        // Aborting on errors lets a title with a blank fail instead of being decoded without it.
        // "SGFiZXI=" becomes "Haber".
        const auto decoded
            = QByteArray::fromBase64Encoding(ascii, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        // Plain words can pass as Base64. "News" decodes to 35 EC 2C, which is not UTF-8, so the
        // title stays "News".
        if (decoded && isValidUtf8(*decoded))
            return QString::fromUtf8(*decoded);
    }
    return text;
}

} // namespace

QList<EpgEntry> readShortEpg(QByteArray body)
{
    Document document(body);
    // The captured members of one listing. They view `body`, which is unchanged until the loop at
    // the end has converted them.
    struct RawListing {
        Raw start;
        Raw stop;
        Raw title;
    };
    std::vector<RawListing> listings;
    readRootObject(document.doc(), [&](const char* key, od::value& value) {
        if (!keyIs(key, "epg_listings"))
            return;
        // A repeated "epg_listings" replaces the earlier one, even when the later value is not an
        // array.
        listings.clear();
        od::array array;
        if (!arrayOf(value, array))
            return;
        forEachElement(array, [&](od::value& element) {
            od::object object;
            if (!objectOf(element, object))
                return;
            RawListing listing;
            forEachField(object, [&](const char* field, od::value& member) {
                if (keyIs(field, "start_timestamp"))
                    listing.start = capture(member);
                else if (keyIs(field, "stop_timestamp"))
                    listing.stop = capture(member);
                else if (keyIs(field, "title"))
                    listing.title = capture(member);
            });
            listings.push_back(listing);
        });
    });

    Scratch scratch;
    QList<EpgEntry> out;
    for (const RawListing& listing : listings) {
        const std::optional<EpochMs> start = instantOf(listing.start, scratch);
        const std::optional<EpochMs> end = instantOf(listing.stop, scratch);
        // An entry needs both of its ends. A missing title is no reason to skip and gives an empty
        // one.
        if (!start || !end)
            continue;
        out.append({ decodeTitle(stringOf(listing.title, scratch)), *start, *end });
    }
    return out;
}

} // namespace orvia::xtream
