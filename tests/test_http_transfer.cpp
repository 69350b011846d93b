// HttpTransfer and TransferGroup against loopback servers: the size cap (an
// answer that streams past it, one that announces more than it), the bounded
// up-front reserve, and cancelling a group through its LoadCancel.

#include "await_task.h"
#include "dribbling_server.h"
#include "fixture_http_server.h"

#include "xtream_test_helpers.h"

#include "core/errors.h"
#include "services/http_transfer.h"
#include "services/load_cancel.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qint64 SmallCap = 1 << 20;
// What HttpTransfer reserves at most before the bytes arrive.
constexpr qsizetype ReserveClamp = (qsizetype(64) << 20) + BodyPadding;

std::exception_ptr failureOf(const HttpTransfer& transfer)
{
    try {
        transfer.throwIfTransportFailed();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

QString unexpected()
{
    return u"FormatError: Sunucudan beklenmeyen bir yanıt geldi."_s;
}

} // namespace

class TestHttpTransfer : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_http;

private Q_SLOTS:
    void sizeCap_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<qsizetype>("maxCapacity");
        const QByteArray overCap(SmallCap + 1, 'x');
        // Sent slowly: without the cap the whole answer takes longer than the
        // test waits, so only an abort at the cap finishes in time.
        QTest::newRow("streams past the cap without a length") << ScriptedResponse { .body
            = QByteArray(8 * SmallCap, 'x'),
            .contentLength = -1,
            .chunkSize = 64 * 1024,
            .chunkDelay = 50ms } << unexpected() << qsizetype(0);
        QTest::newRow("announces 100 GB and sends little")
            << ScriptedResponse { .body = "#EXTM3U\n", .contentLength = 100'000'000'000LL } << unexpected()
            << qsizetype(0);
        QTest::newRow("one byte past the cap")
            << ScriptedResponse { .body = overCap } << unexpected() << qsizetype(0);
        QTest::newRow("exactly the cap") << ScriptedResponse { .body = QByteArray(SmallCap, 'x') }
                                         << u"no error"_s << qsizetype(SmallCap + BodyPadding);
    }

    void sizeCap()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, failure);
        QFETCH(qsizetype, maxCapacity);
        FixtureHttpServer server;
        server.on("GET", "/answer", response);
        HttpTransfer transfer(m_http, server.url(u"/answer"), 30s, SmallCap);
        QSignalSpy finished(&transfer, &HttpTransfer::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(describeFailure(failureOf(transfer)), failure);
        QVERIFY2(transfer.bodyCapacity() <= maxCapacity, QByteArray::number(transfer.bodyCapacity()));
    }

    // A provider may announce far more than it sends: the reserve made before
    // the bytes arrive stays under the clamp, however large the cap.
    void announcedLengthReserveIsClamped()
    {
        DribblingServer server(
            "HTTP/1.1 200 OK\r\nContent-Length: 400000000\r\n\r\n#EXTM3U\n", "#EXTINF:-1,Kanal\n", 20ms);
        HttpTransfer transfer(m_http, QUrl(server.url(u"/list.m3u"_s)), 30s);
        QTRY_VERIFY(transfer.bodyCapacity() > 0);
        QVERIFY2(transfer.bodyCapacity() <= ReserveClamp, QByteArray::number(transfer.bodyCapacity()));
        QVERIFY(!transfer.isFinished());
    }

    void cancelAbortsTheGroup_data()
    {
        QTest::addColumn<bool>("beforeStart");
        QTest::newRow("while dribbling") << false;
        QTest::newRow("before the group starts") << true;
    }

    void cancelAbortsTheGroup()
    {
        QFETCH(bool, beforeStart);
        DribblingServer server("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n", "x\n", 20ms);
        const auto cancel = LoadCancel::make();
        if (beforeStart)
            cancel->cancel();
        auto group = std::make_unique<TransferGroup>(
            [](const HttpTransfer& t) { t.throwIfTransportFailed(); }, cancel);
        group->add(m_http, QUrl(server.url(u"/a"_s)), 30s);
        group->add(m_http, QUrl(server.url(u"/b"_s)), 30s);
        if (!beforeStart) {
            QTRY_COMPARE(server.requests(), 2);
            cancel->cancel();
            cancel->cancel();
        }
        const TaskOutcome<void> outcome = runTask(group->settle(), 2s);
        QVERIFY(outcome.finished);
        QCOMPARE(describeFailure(outcome.error), u"CancelledError: <fallback>"_s);
        if (!beforeStart)
            QTRY_COMPARE(server.closedByClient(), 2);
        group.reset();
        // The group is gone: cancelling again reaches nobody.
        cancel->cancel();
    }
};

QTEST_GUILESS_MAIN(TestHttpTransfer)
#include "test_http_transfer.moc"
