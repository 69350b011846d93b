/*
 * Keeps the recent stream requests in memory under one mutex, echoes each to standard error and
 * hands them out as JSON. Credentials must be hidden with hideCredentials before a request is
 * recorded, since the log stores and prints the path as given.
 */
#include "request_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace orvia::provider {

void RequestLog::record(StreamRequest request)
{
    const QByteArray line = "stream " + request.path.toUtf8() + ' ' + QByteArray::number(request.status)
        + " ua=\"" + request.userAgent.toUtf8() + "\"\n";
    std::fputs(line.constData(), stderr);
    const std::lock_guard lock(m_mutex);
    // At 5000 entries the oldest 2500 go at once, so the costly shift of the vector happens once
    // in 2500 requests and not on each.
    if (m_requests.size() >= keptEntries)
        m_requests.erase(m_requests.begin(), m_requests.begin() + keptEntries / 2);
    m_requests.push_back(std::move(request));
}

QByteArray RequestLog::json() const
{
    QJsonArray list;
    const std::lock_guard lock(m_mutex);
    for (const StreamRequest& request : m_requests)
        list.append(QJsonObject { { u"path"_s, request.path }, { u"userAgent"_s, request.userAgent },
            { u"range"_s, request.range }, { u"status"_s, request.status },
            { u"time"_s, qint64(request.timeMs) } });
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void RequestLog::clear()
{
    const std::lock_guard lock(m_mutex);
    m_requests.clear();
}

QString hideCredentials(const QString& path)
{
    // Anchored at the start and compiled once; a path with fewer parts stays unchanged.
    static const QRegularExpression credentials(u"^/(live|movie|series)/[^/]*/[^/]*/"_s);
    QString hidden = path;
    hidden.replace(credentials, u"/\\1/***/***/"_s);
    return hidden;
}

} // namespace orvia::provider
