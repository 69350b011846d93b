/*
 * Writes the M3U texts whose stream lines lead back to the provider's live paths. demoPlaylist
 * builds its text from the catalogue, while bulkPlaylist takes a generated list and swaps its
 * stream lines.
 */
#include "m3u_answers.h"

#include "corpus_generator.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvia::provider {

namespace {

// Encodes "/" as well, so a name such as "a/b" becomes "a%2Fb" and stays one path segment.
QString pathPart(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Copies comment and blank lines as they are. The id advances only on replaced lines, so the first
// stream line gets 1000000 and the next 1000001.
std::string replaceStreamLines(const std::string& playlist, const std::string& prefix)
{
    std::string out;
    out.reserve(playlist.size());
    int streamId = bulkFirstStreamId;
    std::size_t start = 0;
    while (start < playlist.size()) {
        std::size_t end = playlist.find('\n', start);
        if (end == std::string::npos)
            end = playlist.size();
        const std::string_view line(playlist.data() + start, end - start);
        // The carriage return is set aside so that a blank CRLF line counts as empty, and is put
        // back after a replaced address.
        const bool crlf = !line.empty() && line.back() == '\r';
        const std::string_view content = crlf ? line.substr(0, line.size() - 1) : line;
        if (content.empty() || content.front() == '#') {
            out.append(line);
        } else {
            out += prefix + std::to_string(streamId++) + ".m3u8";
            if (crlf)
                out += '\r';
        }
        // A last line without a newline stays without one.
        if (end < playlist.size())
            out += '\n';
        start = end + 1;
    }
    return out;
}

} // namespace

QByteArray demoPlaylist(const Catalogue& catalogue, const QString& base, const QString& username,
    const QString& password, const QString& extension)
{
    QString text = u"#EXTM3U\n"_s;
    const QString prefix = base + u"/live/"_s + pathPart(username) + u'/' + pathPart(password) + u'/';
    for (const LiveChannel& channel : catalogue.channels) {
        QString group;
        for (const Category& category : catalogue.liveCategories) {
            if (category.id == channel.categoryId)
                group = category.name;
        }
        // %2 stands twice, so one arg fills both tvg-name and the display name.
        text
            += u"#EXTINF:-1 tvg-id=\"orvia%1.tr\" tvg-name=\"%2\" tvg-logo=\"\" tvg-chno=\"%3\" group-title=\"%4\",%2\n"_s
                   .arg(channel.streamId)
                   .arg(channel.name)
                   .arg(channel.number)
                   .arg(group);
        text += prefix + QString::number(channel.streamId) + u'.' + extension + u'\n';
    }
    return text.toUtf8();
}

// The credentials enter the path unchanged, so they must arrive already fit for a URL.
std::string bulkPlaylist(
    int entries, const std::string& base, const std::string& username, const std::string& password)
{
    const std::string generated = corpus::generateM3u(entries, 1);
    return replaceStreamLines(generated, base + "/live/" + username + '/' + password + '/');
}

} // namespace orvia::provider
