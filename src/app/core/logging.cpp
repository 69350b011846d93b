#include "core/logging.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvia {

Q_LOGGING_CATEGORY(lcBoot, "orvia.boot")
Q_LOGGING_CATEGORY(lcHttp, "orvia.http")
Q_LOGGING_CATEGORY(lcPlaylist, "orvia.playlist")
Q_LOGGING_CATEGORY(lcXtream, "orvia.xtream")
Q_LOGGING_CATEGORY(lcKeychain, "orvia.keychain")
Q_LOGGING_CATEGORY(lcMpv, "orvia.mpv")
Q_LOGGING_CATEGORY(lcPrefs, "orvia.prefs")
Q_LOGGING_CATEGORY(lcPlatform, "orvia.platform")
Q_LOGGING_CATEGORY(lcLogo, "orvia.logo")
Q_LOGGING_CATEGORY(lcPoster, "orvia.poster")

namespace {

const QString hidden = QStringLiteral("***");

bool isSecretKey(const QString& key)
{
    return key.compare(QLatin1String("username"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("token"), Qt::CaseInsensitive) == 0;
}

bool isStreamKind(const QString& segment)
{
    return segment == QLatin1String("live") || segment == QLatin1String("movie")
        || segment == QLatin1String("series");
}

// A stream or episode id, with or without its container extension.
bool isStreamId(const QString& segment)
{
    static const QRegularExpression id(QStringLiteral("^[0-9]+(\\.[A-Za-z0-9]+)?$"));
    return id.match(segment).hasMatch();
}

// Hides the values of secret keys in an encoded query; answers whether it did.
bool redactQuery(QString& query)
{
    QStringList pairs = query.split(QLatin1Char('&'));
    bool changed = false;
    for (QString& pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0 || equals + 1 == pair.size())
            continue;
        const QString key = QUrl::fromPercentEncoding(pair.left(equals).toUtf8());
        if (isSecretKey(key)) {
            pair = pair.left(equals + 1) + hidden;
            changed = true;
        }
    }
    if (changed)
        query = pairs.join(QLatin1Char('&'));
    return changed;
}

// Hides the credential segments of Xtream stream paths; answers whether it did.
bool redactPath(QStringList& segments)
{
    // Segment 0 is the empty text before the leading slash.
    bool changed = false;
    for (qsizetype i = 1; i + 3 < segments.size(); ++i) {
        if (isStreamKind(segments[i]) && !segments[i + 1].isEmpty() && !segments[i + 2].isEmpty()) {
            segments[i + 1] = hidden;
            segments[i + 2] = hidden;
            changed = true;
            break;
        }
    }
    if (!changed && segments.size() == 4 && segments[0].isEmpty() && !segments[1].isEmpty()
        && !segments[2].isEmpty() && isStreamId(segments[3])) {
        segments[1] = hidden;
        segments[2] = hidden;
        changed = true;
    }
    return changed;
}

} // namespace

QString redactUrl(const QUrl& url)
{
    QUrl result = url;
    bool changed = false;

    if (!url.userInfo().isEmpty()) {
        result.setUserInfo(hidden);
        changed = true;
    }

    if (url.hasQuery()) {
        QString query = url.query(QUrl::FullyEncoded);
        if (redactQuery(query)) {
            result.setQuery(query);
            changed = true;
        }
    }

    QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    if (redactPath(segments)) {
        result.setPath(segments.join(QLatin1Char('/')));
        changed = true;
    }

    return changed ? result.toString() : url.toString();
}

QString redactUrl(const QString& url)
{
    const QUrl parsed(url);
    const QString redacted = redactUrl(parsed);
    return redacted == parsed.toString() ? url : redacted;
}

QString redactUrlsIn(const QString& text)
{
    // An address runs up to a blank or a quote; libmpv writes "Opening 'URL'"
    // and "Failed to open URL.", so a final full stop is not part of it.
    static const QRegularExpression address(QStringLiteral(R"([a-zA-Z][a-zA-Z0-9+.-]*://[^\s'"]*[^\s'".])"));
    QString result;
    qsizetype copied = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += redactUrl(match.captured());
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace orvia
