#include "services/mpv_log_filter.h"

#include "core/logging.h"

#include <QRegularExpression>

#include <array>

namespace orvia {

bool isReportedMpvError(QByteArrayView level, QByteArrayView module, QByteArrayView text)
{
    if (level != "error")
        return false;
    static constexpr std::array<QByteArrayView, 5> modules { "file", "vd", "ad", "cplayer", "stream" };
    for (QByteArrayView reported : modules) {
        if (module == reported)
            return true;
    }
    return module == "ffmpeg" && text.startsWith("tcp:");
}

QString redactMpvLogText(const QString& text)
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
