/*
 * Starts the real companion program as a child process, sends its web panel hand-built HTTP
 * requests, and checks both the page that comes back and the playlists the service kept. openForm
 * registers a device and fetches the form page for its cookie and form token; completeForm turns
 * that visit into fields, a test alters some of them, submit or send posts the result, and stored
 * reads the outcome back through the app's API. Most tests share the server started in
 * initTestCase, so they stay independent by registering a new device for each row. Tests that need
 * other settings start a process with a database of its own.
 */
#include "services/orvia_api.h"

#include "await_task.h"
#include "companion_process.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;

namespace {

// Cookies travel only where a test puts them.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // An empty list makes the access manager add no Cookie header of its own, so a Cookie header
    // set on the request is the one sent. Set-Cookie can still be read from the reply's raw
    // headers.
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The parts of an answer that outlive the network reply. status stays 0 when no HTTP answer
// arrived, which matches none of the expected statuses.
struct Page {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    // The panel's texts are Turkish, so comparisons need the body decoded as UTF-8, not byte by
    // byte.
    QString text() const { return QString::fromUtf8(body); }
};

// One device as the web panel sees it: its code and key, the API client of
// the app that owns it, and a browser's cookie and form token once opened.
struct Visit {
    // Makes a Visit movable but not copyable. This client registered the device, and stored() uses
    // it to read that device's playlists.
    std::unique_ptr<OrviaApi> api;
    QString code;
    QString key;
    QByteArray cookie; // "orvia_panel=..."
    // Belongs with the cookie above: rows in refusedSubmissions send one without its partner and
    // expect 403.
    QString csrf;
};

using Form = QList<std::pair<QString, QString>>;

// Encodes names and values separately, so that '&' and '=' inside a value can't be taken for
// separators: a url ending in "?a=1&b=2" is sent ending in "%3Fa%3D1%26b%3D2". An empty form gives
// an empty body.
QByteArray encodeForm(const Form& form)
{
    QByteArray body;
    for (const auto& [name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// Replaces the first field of that name in place, or appends one. With completeForm's result,
// "type" is overwritten while "username" is added at the end.
void setField(Form& form, const QString& name, const QString& value)
{
    for (auto& entry : form) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    form.append({ name, value });
}

QString formToken(const Page& page)
{
    // Relies on the page writing name before value in the input tag. At least one character must
    // be captured, so a missing token and an empty one both give an empty string, which callers
    // test with isEmpty().
    static const QRegularExpression token(u"name=\"csrf\" value=\"([^\"]+)\""_s);
    return token.match(page.text()).captured(1);
}

// The headers every panel answer carries, error pages included.
void verifyPageHeaders(const Page& page)
{
    // A failed check returns from this helper only; the test is marked as failed, but its caller
    // carries on. The names are in lower case because send() stores them that way.
    QCOMPARE(page.headers.value("content-type"), "text/html; charset=utf-8"_ba);
    QCOMPARE(page.headers.value("content-security-policy"),
        "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; "
        "base-uri 'none'"_ba);
    QCOMPARE(page.headers.value("x-content-type-options"), "nosniff"_ba);
    QCOMPARE(page.headers.value("cache-control"), "no-store"_ba);
    QCOMPARE(page.headers.value("referrer-policy"), "same-origin"_ba);
    QVERIFY(!page.body.contains("<script"));
}

QString companionBinary()
{
    // The macro must expand to a plain string literal, since QStringLiteral builds the string at
    // compile time.
    return QStringLiteral(ORVIA_COMPANION_BINARY);
}

// Used for more than matching: refusedSubmissions compares a row's text with this constant to
// decide whether the form must be shown again.
const QString wrongKeyText = u"Cihaz anahtarı hatalı."_s;
const QString successText = u"Playlist eklendi. Orvia birkaç saniye içinde güncellenir."_s;

} // namespace

// Qt Test calls initTestCase first and then the slots in the order declared. A slot ending in
// _data fills the table for the slot of the same name, which runs once per row.
class TestCompanionPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void pageRequests_data();
    void pageRequests();
    void addsWithTheAppsFormRules_data();
    void addsWithTheAppsFormRules();
    void textIsKeptAndShownLiterally_data();
    void textIsKeptAndShownLiterally();
    void refusedSubmissions_data();
    void refusedSubmissions();
    void wrongKeysAreLimitedPerDeviceCode();
    void fullDeviceIsRefused();
    void badPanelSettingsStopTheStart_data();
    void badPanelSettingsStopTheStart();

private:
    Page send(const QString& baseUrl, const QByteArray& method, const QString& pathAndQuery,
        const QByteArray& body = {}, const QList<std::pair<QByteArray, QByteArray>>& headers = {});
    Visit openForm(CompanionProcess& server);
    Page submit(CompanionProcess& server, const Visit& visit, const Form& form);
    static Form completeForm(const Visit& visit);
    // Asks the service instead of trusting the page, so a refusal that stored something anyway
    // would be noticed.
    QList<PlaylistSource> stored(const Visit& visit) { return awaitTask(visit.api->playlists()); }

    // Members are destroyed in reverse order, so the directory goes last, after the process object
    // whose database lies in it.
    QTemporaryDir m_dir;
    std::unique_ptr<CompanionProcess> m_server;
    QNetworkAccessManager m_http;
    // Counts over the whole run, not per test, so that no hardware id is used twice.
    int m_serial = 0;
};

void TestCompanionPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must be in place before the first request. The manager's default jar would remember the
    // panel's cookie and could add it to the row that posts without one.
    m_http.setCookieJar(new NoCookies(&m_http));
    m_server = std::make_unique<CompanionProcess>(companionBinary(), m_dir.filePath(u"panel.sqlite"_s));
    // fullDeviceIsRefused depends on this limit of 2. The other tests on this server add at most
    // one playlist per device.
    m_server->setExtraArguments({ u"--playlist-limit"_s, u"2"_s });
    // When initTestCase fails, Qt Test skips the remaining tests, so they needn't check that the
    // server runs.
    QVERIFY2(m_server->start(), qPrintable(m_server->failure()));
}

// Sends one request and blocks, with the event loop running, until the reply finishes or ten
// seconds pass. Error statuses are returned like any other, since the tests inspect those pages
// too.
Page TestCompanionPanel::send(const QString& baseUrl, const QByteArray& method, const QString& pathAndQuery,
    const QByteArray& body, const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest request(QUrl(baseUrl + pathAndQuery));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = m_http.sendCustomRequest(request, method, body);
    // No events are processed between sending and this line, so the spy can't miss the signal. The
    // check below avoids a full wait on a reply that has already finished.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(10000);
    Page page;
    page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    page.body = reply->readAll();
    // Header names are case-insensitive in HTTP; lower case gives the tests one spelling to look
    // up. If a name came twice, the later pair would replace the earlier.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        page.headers.insert(name.toLower(), value);
    // The caller of sendCustomRequest owns the reply. Status, body and headers have been copied by
    // now, so the page doesn't depend on it.
    reply->deleteLater();
    return page;
}

// Registers a new device and opens its form as a browser would. Nothing is checked here: a page
// without cookie or token leaves those fields empty, and the failure shows in the test that uses
// them.
Visit TestCompanionPanel::openForm(CompanionProcess& server)
{
    Visit visit;
    visit.api = std::make_unique<OrviaApi>(&m_http, server.baseUrl());
    // The ids run hw-panel-1, hw-panel-2 and so on. Registering a known hardware id gives back the
    // same device with its playlists, which would upset the tests that count them.
    const RegisterResult device
        = awaitTask(visit.api->registerDevice(u"hw-panel-%1"_s.arg(++m_serial), u"14.2"_s));
    visit.code = device.deviceCode;
    visit.key = device.deviceKey;
    const Page page = send(server.baseUrl(), "GET", u"/aktivasyon?code="_s + visit.code);
    // Keeps the "name=value" part and drops attributes such as HttpOnly, as a browser does when it
    // sends a cookie back. Without the header, split still yields one empty element, so first() is
    // valid.
    visit.cookie = page.headers.value("set-cookie").split(';').first();
    visit.csrf = formToken(page);
    return visit;
}

// An m3u submission that is accepted as it stands, so a refusal can be put down to what a test
// changed. It has no username or password field; tests that need them add them with setField.
Form TestCompanionPanel::completeForm(const Visit& visit)
{
    return { { u"code"_s, visit.code }, { u"csrf"_s, visit.csrf }, { u"key"_s, visit.key },
        { u"type"_s, u"m3u"_s }, { u"name"_s, u"Ev"_s }, { u"url"_s, u"http://lists.example/ev.m3u"_s } };
}

// Posted as a browser posts the form from the page it was given.
Page TestCompanionPanel::submit(CompanionProcess& server, const Visit& visit, const Form& form)
{
    // The origin is the server's own address and the cookie is the one issued with the visit's
    // token; refusedSubmissions changes either and expects 403.
    return send(server.baseUrl(), "POST", u"/aktivasyon"_s, encodeForm(form),
        { { "Content-Type", "application/x-www-form-urlencoded" }, { "Origin", server.baseUrl().toUtf8() },
            { "Cookie", visit.cookie } });
}

void TestCompanionPanel::pageRequests_data()
{
    QTest::addColumn<QString>("query"); // "{code}" stands for a registered device's code
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("form of a device") << u"/aktivasyon?code={code}"_s << 200 << u"Cihaz anahtarı"_s;
    QTest::newRow("no code") << u"/aktivasyon"_s << 400 << u"Cihaz kodu eksik"_s;
    QTest::newRow("empty code") << u"/aktivasyon?code="_s << 400 << u"Cihaz kodu eksik"_s;
    // Has the shape of a real code, eight characters from letters and the digits 2 to 9, but isn't
    // registered.
    QTest::newRow("unknown code") << u"/aktivasyon?code=ZZZZ2222"_s << 404
                                  << u"Bu cihaz kodu kayıtlı değil."_s;
    // The query decodes to a script tag. verifyPageHeaders then requires that "<script" is nowhere
    // in the body, so the page may not echo the code unescaped.
    QTest::newRow("code with markup")
        << u"/aktivasyon?code=%3Cscript%3Ex%3C/script%3E"_s << 404 << u"Cihaz bulunamadı"_s;
    QTest::newRow("path below the panel") << u"/aktivasyon/x"_s << 404 << u"Sayfa bulunamadı"_s;
}

void TestCompanionPanel::pageRequests()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, text);

    // A device is registered for each row, although only the first row puts its code into the
    // query.
    const Visit visit = openForm(*m_server);
    const Page page = send(m_server->baseUrl(), "GET", QString(query).replace(u"{code}"_s, visit.code));
    QCOMPARE(page.status, status);
    QVERIFY2(page.text().contains(text), qPrintable(page.text()));
    verifyPageHeaders(page);
    QVERIFY(page.text().contains(u"<title>Orvia · Playlist ekle</title>"_s));
    if (status == 200) {
        QVERIFY(page.text().contains(visit.code));
        QVERIFY(!formToken(page).isEmpty());
        const QByteArray cookie = page.headers.value("set-cookie");
        // The leading "; " makes each match an attribute of the cookie and not a piece of its
        // value.
        QVERIFY2(cookie.contains("; HttpOnly") && cookie.contains("; SameSite=Strict")
                && cookie.contains("; Path=/aktivasyon"),
            cookie.constData());
        // The key is typed by the user; the page never holds it.
        QVERIFY(!page.text().contains(visit.key));
    }
}

void TestCompanionPanel::addsWithTheAppsFormRules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("key"); // as typed; empty: the device's key
    QTest::addColumn<PlaylistSource>("expected"); // id not compared

    PlaylistSource m3u;
    m3u.name = u"Listem"_s;
    m3u.type = SourceType::m3u;
    m3u.url = u"http://lists.example/get.php?a=1&b=2"_s;
    QTest::newRow("m3u: blank name, no scheme, account fields dropped")
        << u"m3u"_s << u"   "_s << u"  lists.example/get.php?a=1&b=2 "_s << u"ali"_s << u"pw"_s << QString()
        << m3u;

    // Name, address and username lose their outer spaces; the password keeps them, since a space
    // can be part of it.
    PlaylistSource xtream;
    xtream.name = u"Ev Sağlayıcı"_s;
    xtream.type = SourceType::xtream;
    xtream.url = u"https://srv.example:8080"_s;
    xtream.username = u"ali"_s;
    xtream.password = u" gizli şifre "_s;
    QTest::newRow("xtream: trimmed except the password")
        << u"xtream"_s << u"  Ev Sağlayıcı "_s << u" https://srv.example:8080 "_s << u"  ali "_s
        << u" gizli şifre "_s << QString() << xtream;

    PlaylistSource upper = m3u;
    upper.name = u"Büyük"_s;
    upper.url = u"http://HTTP://lists.example/a.m3u"_s;
    QTest::newRow("scheme compared case-sensitively")
        << u"m3u"_s << u"Büyük"_s << u"HTTP://lists.example/a.m3u"_s << QString() << QString() << QString()
        << upper;

    // "{key}" is replaced by the device's key in the test, as the key isn't known when the table
    // is built. The spaces around it must not make it wrong.
    PlaylistSource spaced = m3u;
    spaced.name = u"Anahtar"_s;
    spaced.url = u"http://lists.example/k.m3u"_s;
    QTest::newRow("key with spaces around it") << u"m3u"_s << u"Anahtar"_s << u"http://lists.example/k.m3u"_s
                                               << QString() << QString() << u" {key} "_s << spaced;
}

void TestCompanionPanel::addsWithTheAppsFormRules()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, key);
    QFETCH(PlaylistSource, expected);

    const Visit visit = openForm(*m_server);
    Form form = completeForm(visit);
    setField(form, u"type"_s, type);
    setField(form, u"name"_s, name);
    setField(form, u"url"_s, url);
    // Set for m3u rows as well. An empty table value is posted as "username=", which must leave
    // the stored field unset just as a missing one does.
    setField(form, u"username"_s, username);
    setField(form, u"password"_s, password);
    // An empty column leaves the right key from completeForm in place.
    if (!key.isEmpty())
        setField(form, u"key"_s, QString(key).replace(u"{key}"_s, visit.key));
    const Page page = submit(*m_server, visit, form);
    QCOMPARE(page.status, 200);
    QVERIFY(page.text().contains(successText));
    QVERIFY(page.text().contains(expected.name));
    verifyPageHeaders(page);

    const QList<PlaylistSource> playlists = stored(visit);
    // Must come before first(), which is not allowed on an empty list.
    QCOMPARE(playlists.size(), 1);
    // The id is assigned by the service, so it is copied over before comparing; the comparison
    // then covers the other fields.
    expected.id = playlists.first().id;
    QCOMPARE(playlists.first(), expected);
    // Searches for the trimmed text, "gizli şifre", so a page showing the password without its
    // outer spaces would fail too.
    if (expected.password)
        QVERIFY(!page.text().contains(expected.password->trimmed()));
}

void TestCompanionPanel::textIsKeptAndShownLiterally_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped"); // how the page shows it

    const QString script = uR"(<script>alert("x")</script>)"_s;
    const QString scriptEscaped = u"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"_s;
    // No value in this table starts or ends with a space, so the trimming rules leave it unchanged
    // and the stored text can be compared exactly.
    QTest::newRow("script tag in the name") << u"name"_s << script << scriptEscaped;
    // A bare quote would end the value attribute and turn the rest into attributes of the input;
    // as &quot; it stays text.
    QTest::newRow("attribute breakout in the name") << u"name"_s << uR"(x" autofocus onfocus="alert(1))"_s
                                                    << u"x&quot; autofocus onfocus=&quot;alert(1)"_s;
    QTest::newRow("sql in the name") << u"name"_s << u"x'); DROP TABLE playlists;--"_s
                                     << u"x&#39;); DROP TABLE playlists;--"_s;
    // Shows that each character is escaped once: "a&b" becomes "a&amp;b", and the '&' of "&lt;"
    // isn't escaped again.
    QTest::newRow("markup in the user name")
        << u"username"_s << u"<b>a&b</b>'"_s << u"&lt;b&gt;a&amp;b&lt;/b&gt;&#39;"_s;
    // The empty last column says that the form never shows the password, so only its absence is
    // checked.
    QTest::newRow("script tag in the password") << u"password"_s << script << QString();
    QTest::newRow("sql in the address") << u"url"_s << u"http://h.example/?q=' OR 1=1 --<i>"_s
                                        << u"http://h.example/?q=&#39; OR 1=1 --&lt;i&gt;"_s;
}

// Every field is stored exactly as the rules leave it and appears on a page
// only escaped: in the success page (the name) and in the form shown again
// after a refusal (what was typed, except the password).
void TestCompanionPanel::textIsKeptAndShownLiterally()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, escaped);

    const Visit visit = openForm(*m_server);
    Form form = completeForm(visit);
    // An m3u playlist drops username and password, so the rows for those two fields need the
    // xtream type.
    setField(form, u"type"_s, u"xtream"_s);
    setField(form, u"username"_s, u"ali"_s);
    setField(form, u"password"_s, u"pw"_s);
    // Comes after the defaults so that the row's value replaces them.
    setField(form, field, value);

    // The refused post goes first; the count of 1 at the end then also shows that it stored
    // nothing.
    Form refused = form;
    setField(refused, u"key"_s, u"wrong"_s);
    const Page again = submit(*m_server, visit, refused);
    QCOMPARE(again.status, 403);
    verifyPageHeaders(again);
    // Each value holds at least one character that escaping changes, so finding it as typed means
    // that it was written raw.
    QVERIFY(!again.text().contains(value));
    // Matches the whole attribute, quotes included, so text cut short or added to would not pass.
    if (!escaped.isEmpty())
        QVERIFY2(again.text().contains(u"value=\""_s + escaped + u'"'), qPrintable(again.text()));

    const Page page = submit(*m_server, visit, form);
    QCOMPARE(page.status, 200);
    verifyPageHeaders(page);
    QVERIFY(!page.text().contains(value));
    // The success page shows the name alone; for the other fields the check above, that the raw
    // value is absent, is enough.
    if (field == u"name"_s)
        QVERIFY(page.text().contains(escaped));

    const QList<PlaylistSource> playlists = stored(visit);
    QCOMPARE(playlists.size(), 1);
    const PlaylistSource& playlist = playlists.first();
    // Maps form field names to stored values so that one comparison serves every row. An unset
    // optional reads as an empty string and fails against the row's value.
    const QHash<QString, QString> kept { { u"name"_s, playlist.name }, { u"url"_s, playlist.url },
        { u"username"_s, playlist.username.value_or(QString()) },
        { u"password"_s, playlist.password.value_or(QString()) } };
    QCOMPARE(kept.value(field), value);
}

void TestCompanionPanel::refusedSubmissions_data()
{
    // A small notation read by refusedSubmissions: "field=value" sets one form field, "origin=",
    // "referer=" and "raw=" change the request itself, and some whole words pick a special case.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("wrong key") << u"key=123"_s << 403 << wrongKeyText;
    QTest::newRow("empty key") << u"key="_s << 403 << wrongKeyText;
    QTest::newRow("no form token") << u"csrf="_s << 403 << u"Formun süresi doldu."_s;
    QTest::newRow("forged form token") << u"csrf=9999999999.00"_s << 403 << u"Formun süresi doldu."_s;
    // The token comes from a second device, while code, key and cookie remain those of the first.
    QTest::newRow("token of another device")
        << u"token of another device"_s << 403 << u"Formun süresi doldu."_s;
    QTest::newRow("token without its cookie") << u"no cookie"_s << 403 << u"Formun süresi doldu."_s;
    QTest::newRow("token with another cookie") << u"other cookie"_s << 403 << u"Formun süresi doldu."_s;
    QTest::newRow("foreign origin") << u"origin=http://evil.example"_s << 403
                                    << u"Bu form yalnızca kendi sayfasından gönderilebilir."_s;
    // Browsers send the literal word "null" when a page's origin is opaque.
    QTest::newRow("opaque origin") << u"origin=null"_s << 403 << u"yalnızca kendi sayfasından"_s;
    QTest::newRow("foreign referer") << u"referer=http://evil.example/aktivasyon"_s << 403
                                     << u"yalnızca kendi sayfasından"_s;
    // Begins with the server's own address, so comparing prefixes alone would accept it.
    QTest::newRow("look-alike host in referer")
        << u"referer={base}.evil.example/"_s << 403 << u"yalnızca kendi sayfasından"_s;
    QTest::newRow("json body") << u"json"_s << 415 << u"Form gönderilemedi"_s;
    QTest::newRow("multipart body") << u"multipart"_s << 415 << u"Form gönderilemedi"_s;
    // "ZZ" isn't a pair of hex digits, so the escape can't be decoded. In the next row the escapes
    // are well formed, but the bytes FF and FE never occur in UTF-8.
    QTest::newRow("broken escape") << u"raw=code=%ZZ"_s << 400 << u"Form verisi bozuk geldi."_s;
    QTest::newRow("invalid utf-8") << u"raw=name=%FF%FE"_s << 400 << u"Form verisi bozuk geldi."_s;
    QTest::newRow("body over 1 MB") << u"huge"_s << 413 << u"en fazla 1 MB"_s;
    QTest::newRow("unknown code") << u"code=ZZZZ2222"_s << 404 << u"Bu cihaz kodu kayıtlı değil."_s;
    QTest::newRow("missing code") << u"code="_s << 400 << u"Bu cihaz kodu kayıtlı değil."_s;
    QTest::newRow("blank address") << u"url=   "_s << 422 << u"Zorunlu alan"_s;
    // A password of spaces counts as missing, although spaces around other text are kept.
    QTest::newRow("xtream without password") << u"xtream password=  "_s << 422 << u"Zorunlu alan"_s;
    QTest::newRow("unknown type") << u"type=rtsp"_s << 422 << u"Playlist türü m3u veya xtream olmalı."_s;
}

void TestCompanionPanel::refusedSubmissions()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, text);

    const Visit visit = openForm(*m_server);
    Form form = completeForm(visit);
    QByteArray body;
    QByteArray cookie = visit.cookie;
    QList<std::pair<QByteArray, QByteArray>> headers { { "Content-Type",
        "application/x-www-form-urlencoded" } };
    QByteArray origin = m_server->baseUrl().toUtf8();
    QByteArray referer;
    // Takes everything after the first '=', so "raw=code=%ZZ" gives "code=%ZZ". A change without
    // '=' gives an empty string.
    const QString value = change.section(u'=', 1, -1);

    if (change == u"token of another device"_s) {
        setField(form, u"csrf"_s, openForm(*m_server).csrf);
    } else if (change == u"no cookie"_s) {
        cookie.clear();
    } else if (change == u"other cookie"_s) {
        cookie = openForm(*m_server).cookie;
    } else if (change.startsWith(u"origin="_s)) {
        origin = value.toUtf8();
    } else if (change.startsWith(u"referer="_s)) {
        // With Origin left out, Referer is the only header that says where the form came from.
        origin.clear();
        referer = QString(value).replace(u"{base}"_s, m_server->baseUrl()).toUtf8();
    } else if (change == u"json"_s) {
        headers = { { "Content-Type", "application/json" } };
        // The code and key are the right ones; what differs is the format of the body.
        body = R"({"code":")" + visit.code.toUtf8() + R"(","key":")" + visit.key.toUtf8() + R"("})";
    } else if (change == u"multipart"_s) {
        headers = { { "Content-Type", "multipart/form-data; boundary=b" } };
        body = "--b\r\nContent-Disposition: form-data; name=\"code\"\r\n\r\n" + visit.code.toUtf8()
            + "\r\n--b--\r\n";
    } else if (change.startsWith(u"raw="_s)) {
        // Appended without encodeForm, which would turn '%' into "%25" and hide the broken escape.
        // The body then has two code fields, the intact one first.
        body = encodeForm(form) + '&' + value.toUtf8();
        if (value.startsWith(u"name="_s)) {
            setField(form, u"name"_s, {});
            // mid(5) skips "name=" and leaves the raw bytes. replace() changes every match, which
            // works because this form has no username field, whose "username=" would match too.
            body = encodeForm(form).replace("name=", "name=" + value.mid(5).toUtf8());
        }
    } else if (change == u"huge"_s) {
        // The padding alone is 1,048,576 bytes, so together with the other fields the body exceeds
        // 1 MB.
        body = encodeForm(form) + "&pad=" + QByteArray(1024 * 1024, 'a');
    } else if (change == u"xtream password=  "_s) {
        // This change contains '=' but isn't a plain field, so it must be caught before the last
        // branch, which would add a field called "xtream password".
        setField(form, u"type"_s, u"xtream"_s);
        setField(form, u"username"_s, u"ali"_s);
        setField(form, u"password"_s, u"  "_s);
    } else {
        // The general case: "type=rtsp" sets type to "rtsp".
        setField(form, change.section(u'=', 0, 0), value);
    }
    // Branches that altered only the form or a header left the body empty, so the form is encoded
    // here, after all changes.
    if (body.isEmpty())
        body = encodeForm(form);
    if (!origin.isEmpty())
        headers.append({ "Origin", origin });
    if (!referer.isEmpty())
        headers.append({ "Referer", referer });
    if (!cookie.isEmpty())
        headers.append({ "Cookie", cookie });

    const Page page = send(m_server->baseUrl(), "POST", u"/aktivasyon"_s, body, headers);
    QCOMPARE(page.status, status);
    QVERIFY2(page.text().contains(text), qPrintable(page.text()));
    verifyPageHeaders(page);
    QVERIFY(!page.text().contains(successText));
    QVERIFY(stored(visit).isEmpty());
    // Picks the refusals a user can correct on the page. "Formun" matches the expired form
    // message, but not "Form verisi" or "Form gönderilemedi", whose pages aren't checked for a
    // form.
    if (status == 422 || text == wrongKeyText || text.startsWith(u"Formun"_s)) {
        // The form comes back with what was typed, ready to send again.
        QVERIFY(!formToken(page).isEmpty());
        // "Ev" is the name from completeForm; no row that reaches this line changes it.
        QVERIFY(page.text().contains(u"id=\"name\" name=\"name\" value=\"Ev\""_s));
    }
}

void TestCompanionPanel::wrongKeysAreLimitedPerDeviceCode()
{
    // Uses its own process because the limit of three attempts is a start argument; the shared
    // server keeps its own setting.
    CompanionProcess server(companionBinary(), m_dir.filePath(u"limited.sqlite"_s));
    server.setExtraArguments({ u"--panel-attempts"_s, u"3"_s });
    QVERIFY2(server.start(), qPrintable(server.failure()));
    const Visit visit = openForm(server);
    const Visit neighbour = openForm(server);
    Form wrong = completeForm(visit);
    // Falls back to "111111" in case the device's key happens to be "000000", so the key sent has
    // six digits and is wrong for certain.
    setField(wrong, u"key"_s, u"000000"_s == visit.key ? u"111111"_s : u"000000"_s);

    for (int attempt = 1; attempt <= 3; ++attempt) {
        const Page page = submit(server, visit, wrong);
        QCOMPARE(page.status, 403);
        QVERIFY(page.text().contains(wrongKeyText));
    }
    // Now even the right key is refused: a guesser learns nothing more.
    const Page blocked = submit(server, visit, completeForm(visit));
    QCOMPARE(blocked.status, 429);
    QVERIFY(blocked.text().contains(u"Çok fazla hatalı deneme. Birkaç dakika sonra tekrar dene."_s));
    verifyPageHeaders(blocked);
    // toInt() gives 0 for a missing header or one that isn't a number, so the lower bound rejects
    // those as well.
    const int retryAfter = blocked.headers.value("retry-after").toInt();
    QVERIFY2(retryAfter > 0 && retryAfter <= 600, blocked.headers.value("retry-after").constData());
    QVERIFY(stored(visit).isEmpty());

    // The neighbour posts from the same client while the first device is blocked, which shows that
    // attempts are counted by code and not by sender.
    const Page other = submit(server, neighbour, completeForm(neighbour));
    QCOMPARE(other.status, 200);
    QCOMPARE(stored(neighbour).size(), 1);
    // Idle keep-alive connections would hold up the service's clean stop.
    m_http.clearConnectionCache();
}

void TestCompanionPanel::fullDeviceIsRefused()
{
    const Visit visit = openForm(*m_server);
    // Two accepted playlists reach the limit set in initTestCase. The names differ, so the third
    // can't be refused as a duplicate.
    for (const QString& name : { u"Bir"_s, u"İki"_s }) {
        Form form = completeForm(visit);
        setField(form, u"name"_s, name);
        QCOMPARE(submit(*m_server, visit, form).status, 200);
    }
    Form third = completeForm(visit);
    setField(third, u"name"_s, u"Üç"_s);
    const Page page = submit(*m_server, visit, third);
    QCOMPARE(page.status, 409);
    QVERIFY(page.text().contains(u"Bu cihazda playlist limitine ulaşıldı."_s));
    // The typed name comes back in the form, so the user doesn't lose it to the refusal.
    QVERIFY(page.text().contains(u"value=\"Üç\""_s));
    QCOMPARE(stored(visit).size(), 2);
}

void TestCompanionPanel::badPanelSettingsStopTheStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // NAME=value, or empty

    QTest::newRow("zero attempts") << QStringList { u"--panel-attempts"_s, u"0"_s } << QString();
    QTest::newRow("window not a number") << QStringList { u"--panel-window=ten"_s } << QString();
    // Passes no arguments, so the bad value can reach the program only through its environment.
    QTest::newRow("attempts from the environment") << QStringList() << u"ORVIA_COMPANION_PANEL_ATTEMPTS=-1"_s;
}

void TestCompanionPanel::badPanelSettingsStopTheStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);

    CompanionProcess server(companionBinary(), m_dir.filePath(u"refused.sqlite"_s));
    server.setExtraArguments(arguments);
    // Splits at the first '=', giving the variable's name and its value, here "-1".
    if (!environment.isEmpty())
        server.setEnvironmentVariable(environment.section(u'=', 0, 0), environment.section(u'=', 1));
    // Waits for the program to end, unlike start(), because a bad setting must make it exit by
    // itself.
    const CompanionProcess::Exit exit = server.runToExit();
    // QVERIFY2 is used so that a wrong exit code is reported together with the program's own
    // output.
    QVERIFY2(exit.code == 2, qPrintable(server.failure() + u'\n' + QString::fromUtf8(exit.output)));
}

// Creates an application object without a GUI: the network replies need an event loop, but no
// display is required.
QTEST_GUILESS_MAIN(TestCompanionPanel)
#include "test_companion_panel.moc"
