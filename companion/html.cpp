/*
 * Converts text between its plain form and the forms that HTML, URL queries and posted forms need.
 * The two encoders work byte by byte and accept any input. The form parser goes the other way: it
 * splits the body first and decodes each part afterwards, so an escaped & or = inside a value does
 * not act as a separator. One bad part rejects the whole body, and no state is kept between calls.
 */
#include "html.h"

#include <QStringDecoder>

namespace orvia::companion {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Stops at the first escape that is cut short or has a non-hex digit instead of passing it through
// literally. The result may hold any byte, even NUL, so parseFormBody checks the encoding
// separately.
std::optional<std::string> formDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: in "a%4" i is 1 and i + 2 equals the size 3,
            // so the escape is refused before text[i + 2] is read.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            decoded.push_back(char(high * 16 + low));
            i += 2;
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

bool isUtf8(std::string_view text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: the text must be produced for errors to be seen.
    const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

} // namespace

std::string htmlEscape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped.push_back(c);
        }
    }
    return escaped;
}

std::string queryComponent(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // char may be signed; without the cast a byte such as 0xC3 would be negative and its
        // shifted value would index outside digits.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(digits[byte >> 4]);
            encoded.push_back(digits[byte & 0x0f]);
        }
    }
    return encoded;
}

std::optional<std::map<std::string, std::string>> parseFormBody(std::string_view body)
{
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // After the last pair start becomes size + 1, which ends the loop. An empty body makes one
    // pass with an empty pair and gives an empty map, not a failure.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // With no =, eq is npos and the whole pair is the name. Only the first = splits, so
            // "a=b=c" gives a with the value "b=c".
            const auto name = formDecode(pair.substr(0, eq));
            const auto value
                = formDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
            if (!name || !value || !isUtf8(*name) || !isUtf8(*value))
                return std::nullopt;
            fields.emplace(*name, *value);
        }
        start = end + 1;
    }
    return fields;
}

} // namespace orvia::companion
