// The per-address limit on device registration, over real HTTP against the
// real orvia-companion. The service listens on 127.0.0.1; clients connect
// from 127.0.0.1 or 127.0.0.2 (both are the loopback interface on Linux), so
// the service sees two client addresses.

#include "companion_process.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace orvia::testing;
using namespace Qt::StringLiterals;

namespace {

// The service's exact text: verifyLimitAnswer compares it whole, so a change of wording on the
// service side has to be made here too.
const QString limitMessage = u"Çok fazla kayıt isteği. Birkaç dakika sonra tekrar dene."_s;
const QHostAddress firstClient(u"127.0.0.1"_s);
const QHostAddress secondClient(u"127.0.0.2"_s);

// A default-constructed Answer stands for no usable reply. Its status 0 matches none of the codes
// the tests expect, so a lost connection fails the calling test.
struct Answer {
    int status = 0; // 0 when no answer came
    QByteArray retryAfter; // empty when the header is absent
    QByteArray contentType;
    QJsonObject body;
};

// One POST /api/v1/device/register on its own connection from `source`.
Answer postRegistration(quint16 port, const QHostAddress& source, const QByteArray& body)
{
    // The bind comes before the connect because it fixes the source address the service sees. No
    // port is given, so the system picks a free one for each request.
    QTcpSocket socket;
    if (!socket.bind(source))
        qWarning() << "cannot bind" << source << socket.errorString();
    socket.connectToHost(QHostAddress::LocalHost, port);
    Answer answer;
    if (!socket.waitForConnected(5000))
        return answer;
    // Content-Length counts bytes of the encoded body. "Connection: close" asks the service to end
    // the connection after its answer, which is how the loop below finds the end without reading a
    // length.
    socket.write("POST /api/v1/device/register HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray bytes;
    // Ends when the service closes or after five seconds without data. The read after the loop
    // takes whatever arrived together with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        bytes += socket.readAll();
    bytes += socket.readAll();

    const qsizetype headersEnd = bytes.indexOf("\r\n\r\n");
    // Without an HTTP/1.1 status line and a complete header block the status stays 0.
    if (!bytes.startsWith("HTTP/1.1 ") || headersEnd < 0)
        return answer;
    const QList<QByteArray> lines = bytes.left(headersEnd).split('\n');
    // "HTTP/1.1 " is nine bytes long, so the code is the three bytes from offset 9: "HTTP/1.1 429
    // ..." gives 429.
    answer.status = lines.first().mid(9, 3).toInt();
    // Splitting at '\n' leaves a '\r' at the end of each line, which trimmed() removes. Names are
    // lowered because HTTP header names are case-insensitive.
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "retry-after")
            answer.retryAfter = value;
        else if (name == "content-type")
            answer.contentType = value;
    }
    // A body that is not a JSON object becomes an empty object, so a lookup in it yields an empty
    // string and the comparison fails.
    answer.body = QJsonDocument::fromJson(bytes.mid(headersEnd + 4)).object();
    return answer;
}

// Bodies differ in the hardware id only, so tests choose between a new and a known device by that
// one value.
QByteArray registrationBody(const QString& hardwareId)
{
    return QJsonDocument(QJsonObject { { u"hardware_id"_s, hardwareId }, { u"platform"_s, u"linux"_s },
                             { u"app_version"_s, u"1.0.0"_s } })
        .toJson(QJsonDocument::Compact);
}

// Reads the service's own database while the service runs. Read-only mode neither creates nor
// changes the file, and -1 reports a failed open or query, so that it cannot pass for an empty
// table.
int deviceCount(const QString& databasePath)
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM devices", -1, &query, nullptr) == SQLITE_OK
            && sqlite3_step(query) == SQLITE_ROW)
            count = sqlite3_column_int(query, 0);
        sqlite3_finalize(query);
    }
    // SQLite usually hands out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return count;
}

} // namespace

// Each test that registers devices starts its own service on its own database, so that requests
// counted in one test cannot use up the limit of another.
class TestCompanionRegistration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void limitIsPerAddress();
    void failedRegistrationsCount_data();
    void failedRegistrationsCount();
    void windowExpires();
    void environmentSetsTheLimit();
    void badSettingsStopTheStart_data();
    void badSettingsStopTheStart();

private:
    // A running service on a database of its own.
    std::unique_ptr<CompanionProcess> startService(
        const QString& name, const QStringList& arguments, const QString& environment = {});
    void verifyLimitAnswer(const Answer& answer, int windowSeconds);

    QTemporaryDir m_dir;
    // Numbers the databases of failedRegistrationsCount, which runs once per data row.
    int m_serial = 0;
};

// Proves that the second loopback address can be bound before any service starts. When this fails,
// QTest skips the test functions instead of letting them fail one by one.
void TestCompanionRegistration::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QTcpSocket probe;
    QVERIFY2(probe.bind(secondClient), qPrintable(probe.errorString()));
}

// Takes the environment as one NAME=value string. The process is returned even when it did not
// start, with the reason logged, so callers check isRunning() first.
std::unique_ptr<CompanionProcess> TestCompanionRegistration::startService(
    const QString& name, const QStringList& arguments, const QString& environment)
{
    auto service = std::make_unique<CompanionProcess>(
        QStringLiteral(ORVIA_COMPANION_BINARY), m_dir.filePath(name + u".sqlite"_s));
    service->setExtraArguments(arguments);
    // Splits at the first '=': section 0 is the name, everything from section 1 on is the value,
    // further '=' signs included.
    if (!environment.isEmpty())
        service->setEnvironmentVariable(environment.section(u'=', 0, 0), environment.section(u'=', 1));
    if (!service->start())
        qWarning() << service->failure();
    return service;
}

// A failed check returns from this helper only: the test is marked as failed, but its caller
// carries on with the next statement.
void TestCompanionRegistration::verifyLimitAnswer(const Answer& answer, int windowSeconds)
{
    QCOMPARE(answer.status, 429);
    QVERIFY2(answer.contentType.startsWith("application/json"), answer.contentType.constData());
    QCOMPARE(answer.body.value(u"error"_s).toString(), u"registration_limit"_s);
    QCOMPARE(answer.body.value(u"message"_s).toString(), limitMessage);
    // A missing header is an empty array, which toInt rejects. Zero is refused as well, since it
    // would tell the client to retry at once.
    bool isNumber = false;
    const int retryAfter = answer.retryAfter.toInt(&isNumber);
    QVERIFY2(isNumber && retryAfter > 0 && retryAfter <= windowSeconds, answer.retryAfter.constData());
}

// The defaults: 100 registrations per address in ten minutes, the 101st is
// refused and registers nothing; another address is not affected.
void TestCompanionRegistration::limitIsPerAddress()
{
    const auto service = startService(u"defaults"_s, {});
    QVERIFY(service->isRunning());
    constexpr int limit = 100;
    // A new hardware id each time, so the number of stored devices must equal the number of
    // accepted requests.
    for (int i = 0; i < limit; ++i) {
        const Answer answer
            = postRegistration(service->port(), firstClient, registrationBody(u"hw-first-%1"_s.arg(i)));
        QVERIFY2(answer.status == 200, qPrintable(u"registration %1: %2"_s.arg(i + 1).arg(answer.status)));
        QVERIFY(answer.retryAfter.isEmpty());
    }
    const Answer refused
        = postRegistration(service->port(), firstClient, registrationBody(u"hw-first-extra"_s));
    verifyLimitAnswer(refused, 600);
    QCOMPARE(deviceCount(service->databasePath()), limit);

    // A device registered before is refused too: the limit is on the address.
    QCOMPARE(postRegistration(service->port(), firstClient, registrationBody(u"hw-first-0"_s)).status, 429);

    const Answer other = postRegistration(service->port(), secondClient, registrationBody(u"hw-second"_s));
    QCOMPARE(other.status, 200);
    QCOMPARE(other.body.value(u"device_code"_s).toString().size(), 8);
    // 100 + 1: only the second address added a device, and neither of the two refused requests
    // left a row.
    QCOMPARE(deviceCount(service->databasePath()), limit + 1);
}

void TestCompanionRegistration::failedRegistrationsCount_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // A body that is not a JSON object gets 400. An object without a usable hardware_id gets 422,
    // and an id of spaces only counts as missing.
    QTest::newRow("malformed json") << "{\"hardware_id\":"_ba << 400;
    QTest::newRow("not an object") << "[\"hw\"]"_ba << 400;
    QTest::newRow("no hardware id") << R"({"platform":"linux"})"_ba << 422;
    QTest::newRow("blank hardware id") << R"({"hardware_id":"   "})"_ba << 422;
}

// A refused body costs the service work too: it counts like a registration.
void TestCompanionRegistration::failedRegistrationsCount()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    // With a limit of 2, the two bad bodies use up the whole allowance. The increment gives each
    // row a fresh database: failed-1, failed-2 and so on.
    const auto service = startService(u"failed-%1"_s.arg(++m_serial), { u"--register-limit"_s, u"2"_s });
    QVERIFY(service->isRunning());
    QCOMPARE(postRegistration(service->port(), firstClient, body).status, status);
    QCOMPARE(postRegistration(service->port(), firstClient, body).status, status);
    // This body is well formed, so the 429 can come only from the two failures counted before it.
    // The window was not set and is still the default 600 seconds.
    verifyLimitAnswer(postRegistration(service->port(), firstClient, registrationBody(u"hw-good"_s)), 600);
    QCOMPARE(deviceCount(service->databasePath()), 0);
}

// Once the oldest registration has left the window the address may register
// again, even though it kept trying meanwhile: refused requests do not count.
void TestCompanionRegistration::windowExpires()
{
    const auto service
        = startService(u"window"_s, { u"--register-limit"_s, u"2"_s, u"--register-window"_s, u"2"_s });
    QVERIFY(service->isRunning());
    // The same device registers twice with success, and both requests count towards the limit.
    const QByteArray body = registrationBody(u"hw-window"_s);
    QCOMPARE(postRegistration(service->port(), firstClient, body).status, 200);
    QCOMPARE(postRegistration(service->port(), firstClient, body).status, 200);
    const Answer refused = postRegistration(service->port(), firstClient, body);
    // Two seconds, less the time the first two took, rounded up.
    verifyLimitAnswer(refused, 2);

    // Asked once per poll; QTRY_VERIFY evaluates its condition once more at
    // the end, which must not send another registration.
    bool admitted = false;
    // Statuses of the polls sent before the address was admitted again.
    QList<int> whileBlocked;
    const auto registersAgain = [&] {
        if (!admitted) {
            const int status = postRegistration(service->port(), firstClient, body).status;
            admitted = status == 200;
            if (!admitted)
                whileBlocked.append(status);
        }
        return admitted;
    };
    // The timeout is longer than the two-second window. If refused requests counted, the polling
    // itself would keep the window full and this would time out.
    QTRY_VERIFY_WITH_TIMEOUT(registersAgain(), 5000);
    // At least one poll must have been turned away, or the test would not show that attempts
    // during the block leave the window alone.
    QVERIFY(!whileBlocked.isEmpty());
    QCOMPARE(whileBlocked.count(429), whileBlocked.size());
}

void TestCompanionRegistration::environmentSetsTheLimit()
{
    // No arguments are passed, so the refusal of the second device shows that the variable alone
    // lowered the limit to 1.
    const auto service = startService(u"environment"_s, {}, u"ORVIA_COMPANION_REGISTER_LIMIT=1"_s);
    QVERIFY(service->isRunning());
    QCOMPARE(postRegistration(service->port(), firstClient, registrationBody(u"hw-env"_s)).status, 200);
    verifyLimitAnswer(postRegistration(service->port(), firstClient, registrationBody(u"hw-env-2"_s)), 600);
}

void TestCompanionRegistration::badSettingsStopTheStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // NAME=value, or empty
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("zero registrations")
        << QStringList { u"--register-limit"_s, u"0"_s } << QString() << "invalid register limit"_ba;
    QTest::newRow("limit not a number")
        << QStringList { u"--register-limit=many"_s } << QString() << "invalid register limit"_ba;
    QTest::newRow("zero window") << QStringList { u"--register-window"_s, u"0"_s } << QString()
                                 << "invalid register window"_ba;
    // A week is 7 * 86400 = 604800 seconds, so this is the first value beyond it.
    QTest::newRow("window over a week")
        << QStringList { u"--register-window=604801"_s } << QString() << "invalid register window"_ba;
    QTest::newRow("window without value")
        << QStringList { u"--register-window"_s } << QString() << "missing value for --register-window"_ba;
    // For a value from the environment, the message also names the variable.
    QTest::newRow("limit from the environment")
        << QStringList() << u"ORVIA_COMPANION_REGISTER_LIMIT=-1"_s
        << "invalid register limit in ORVIA_COMPANION_REGISTER_LIMIT"_ba;
    QTest::newRow("window from the environment")
        << QStringList() << u"ORVIA_COMPANION_REGISTER_WINDOW=soon"_s
        << "invalid register window in ORVIA_COMPANION_REGISTER_WINDOW"_ba;
}

// Uses runToExit instead of startService, because here the process has to end by itself with exit
// code 2 and give its reason.
void TestCompanionRegistration::badSettingsStopTheStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QByteArray, reason);

    CompanionProcess service(QStringLiteral(ORVIA_COMPANION_BINARY), m_dir.filePath(u"refused.sqlite"_s));
    service.setExtraArguments(arguments);
    if (!environment.isEmpty())
        service.setEnvironmentVariable(environment.section(u'=', 0, 0), environment.section(u'=', 1));
    const CompanionProcess::Exit exit = service.runToExit();
    QVERIFY2(exit.code == 2, qPrintable(service.failure() + u'\n' + QString::fromUtf8(exit.output)));
    // Looks for the reason anywhere in the output, so other lines around it do not matter.
    QVERIFY2(exit.output.contains("orvia-companion: " + reason), exit.output.constData());
}

QTEST_GUILESS_MAIN(TestCompanionRegistration)
#include "test_companion_registration.moc"
