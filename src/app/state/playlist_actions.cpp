/*
 * Derives display and request texts from playlist addresses and device codes, and writes to the
 * clipboard.
 */
#include "state/playlist_actions.h"

#include "core/address.h"
#include "core/config.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace orvia {

using namespace Qt::StringLiterals;

QString PlaylistActions::normalizedAddress(const QString& text)
{
    return withHttpScheme(text.trimmed());
}

QString PlaylistActions::hostOf(const QString& address)
{
    // StrictMode rejects malformed addresses that the default tolerant mode would try to correct.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

QString PlaylistActions::webPanelAddress(const QString& deviceCode)
{
    const QString code = deviceCode.isEmpty() ? u"—"_s : deviceCode;
    // Encoding keeps characters such as & in a code from splitting the query; the dash becomes
    // %E2%80%94.
    return AppConfig::baseUrl() + u"/aktivasyon?code="_s + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

QString PlaylistActions::shortAddress(const QString& address)
{
    QString text = address;
    // 8 and 7 are the prefix lengths; at most one scheme is removed.
    if (text.startsWith("https://"_L1))
        text.remove(0, 8);
    else if (text.startsWith("http://"_L1))
        text.remove(0, 7);
    const qsizetype query = text.indexOf(u'?');
    return query < 0 ? text : text.left(query);
}

void PlaylistActions::copyText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace orvia
