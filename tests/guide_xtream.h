#pragma once

// An Xtream account on a loopback server whose channels each have a short
// guide of their own: listings, none, a failure or a slow answer, chosen per
// stream. Shared by the programme guide's flow and panel tests.

#include "core/models.h"
#include "state_fixtures.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace guide_test {

using orvia::EpgEntry;
using orvia::testing::FixtureHttpServer;
using orvia::testing::RecordedRequest;
using orvia::testing::ScriptedResponse;
using namespace Qt::StringLiterals;

// Seconds since the epoch, as providers send them, of an instant in milliseconds.
inline QString seconds(orvia::EpochMs ms)
{
    return QString::number(ms / 1000);
}

// The get_short_epg answer for entries, titles Base64-encoded as providers send them.
inline QByteArray listingsJson(const QList<EpgEntry>& entries)
{
    QJsonArray listings;
    for (const EpgEntry& entry : entries)
        listings.append(QJsonObject { { u"title"_s, QString::fromLatin1(entry.title.toUtf8().toBase64()) },
            { u"start_timestamp"_s, seconds(entry.start) }, { u"stop_timestamp"_s, seconds(entry.end) } });
    return state_test::jsonBytes(QJsonObject { { u"epg_listings"_s, listings } });
}

class GuideXtream {
public:
    // Channels "Trt 1", "Show Tv", "Star", "Kanal D" with stream ids 101 to
    // 104 and numbers 1 to 4, in one category.
    GuideXtream()
    {
        m_server.setHandler([this](const RecordedRequest& request) { return answer(request); });
    }

    FixtureHttpServer& server() { return m_server; }
    QString url() const { return m_server.baseUrl(); }
    // A playlist of this account as the companion service lists it.
    QJsonObject playlist(qint64 id) const
    {
        return state_test::playlistJson(
            id, u"Rehberli"_s, url(), u"xtream"_s, u"user"_s, u"pass-secret-guide"_s);
    }

    // The answer to get_short_epg of a stream, for every later request; the
    // default is no listings.
    void setGuide(qint64 streamId, const QList<EpgEntry>& entries)
    {
        m_guides.insert(streamId, ScriptedResponse::json(200, listingsJson(entries)));
    }
    void setGuideAnswer(qint64 streamId, const ScriptedResponse& response)
    {
        m_guides.insert(streamId, response);
    }
    // The guide requests of a stream so far.
    qsizetype guideRequests(qint64 streamId) const
    {
        qsizetype n = 0;
        for (const RecordedRequest& request : m_server.requests()) {
            const QUrlQuery query = request.queryItems();
            if (query.queryItemValue(u"action"_s) == u"get_short_epg"
                && query.queryItemValue(u"stream_id"_s) == QString::number(streamId))
                ++n;
        }
        return n;
    }

private:
    ScriptedResponse answer(const RecordedRequest& request)
    {
        const QUrlQuery query = request.queryItems();
        const QString action = query.queryItemValue(u"action"_s);
        if (action.isEmpty())
            return ScriptedResponse::json(200,
                state_test::jsonBytes(QJsonObject { { u"user_info"_s,
                    QJsonObject { { u"auth"_s, 1 }, { u"status"_s, u"Active"_s },
                        { u"exp_date"_s, u"4102444800"_s }, { u"max_connections"_s, u"1"_s },
                        { u"active_cons"_s, u"0"_s }, { u"is_trial"_s, u"0"_s } } } }));
        if (action == u"get_live_categories")
            return ScriptedResponse::json(200,
                state_test::jsonBytes(QJsonArray {
                    QJsonObject { { u"category_id"_s, u"1"_s }, { u"category_name"_s, u"TR: Ulusal"_s } } }));
        if (action == u"get_live_streams") {
            QJsonArray streams;
            const QStringList names { u"Trt 1"_s, u"Show Tv"_s, u"Star"_s, u"Kanal D"_s };
            for (qsizetype i = 0; i < names.size(); ++i)
                streams.append(QJsonObject { { u"num"_s, int(i + 1) }, { u"name"_s, names[i] },
                    { u"stream_id"_s, double(101 + i) }, { u"category_id"_s, u"1"_s } });
            return ScriptedResponse::json(200, state_test::jsonBytes(streams));
        }
        if (action == u"get_short_epg")
            return m_guides.value(query.queryItemValue(u"stream_id"_s).toLongLong(),
                ScriptedResponse::json(200, R"({"epg_listings":[]})"));
        return ScriptedResponse::json(200, "[]");
    }

    FixtureHttpServer m_server;
    QHash<qint64, ScriptedResponse> m_guides;
};

} // namespace guide_test
