/*
 * Runs Qt Test cases that drive the form, tile, connection check and poll objects through their
 * public methods, and judges them by their signals, by their properties and by the requests the
 * fake servers recorded. One application state is built once and shared, so the cases begin with
 * reset(), which empties it and boots it again from the playlists the case names. A case then
 * scripts a special or delayed answer if it needs one, hands the state to the object under test,
 * triggers it and lets the event loop run until the object is idle or has signalled. Request
 * counts keep growing over the run, so they are compared with a value read earlier in the same
 * case.
 */
#include "await_task.h"
#include "manual_clock.h"
#include "services/key_value.h"
#include "state/app_state.h"
#include "state/connection_check.h"
#include "state/lifecycle.h"
#include "state/playlist_entry.h"
#include "state/playlist_form.h"
#include "state/remote_playlist_poll.h"
#include "state_fixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace state_test;
using orvia::testing::awaitTask;
using orvia::testing::runTask;

namespace {

// These texts are compared in full with what the objects show. For a playlist that was stored but
// has no channel, savedNotLoaded, noLiveChannels and secondLine are joined in that order, and the
// line break comes from the start of secondLine.
const QString requiredText = u"Zorunlu alan"_s;
const QString noLiveChannels = u"Bu listede canlı kanal bulunamadı."_s;
const QString savedNotLoaded = u"Playlist kaydedildi ancak yüklenemedi: "_s;
const QString secondLine = u"\nBilgileri kontrol edip listeden tekrar seçebilir veya silebilirsin."_s;
const QString serverTrouble = u"Sunucuda bir sorun oluştu"_s;

using Kind = PlaylistForm::Kind;

// What the service answers to the form's POST.
enum class Answer { accepts, refuses422, fails500 };

// A null request or a body that is not a JSON object gives an empty object, so a missing request
// shows up as a failed comparison of its fields and not as a crash.
QJsonObject bodyOf(const RecordedRequest* request)
{
    return request ? QJsonDocument::fromJson(request->body).object() : QJsonObject {};
}

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, outside the unnamed
// namespace. addColumn and QFETCH carry the enum through Qt's meta type system.
Q_DECLARE_METATYPE(Answer)

// The playlist flows of the screens without any QML: the form, a tile's
// selection and removal, the connection check and the first-run poll, each
// over an application state talking to a loopback companion service and
// loopback M3U providers.
class TestPlaylistFlows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void formChecksRequiredFields_data();
    void formChecksRequiredFields();
    void formSubmits_data();
    void formSubmits();
    void formSendsOnceWhileBusy();
    void formEditsAPlaylist_data();
    void formEditsAPlaylist();
    void formGoneBeforeTheAnswer();

    void entrySelects();
    void entryRemoves_data();
    void entryRemoves();

    void connectionCheck_data();
    void connectionCheck();

    void pollPicksUpAPlaylist();
    void pollKeepsOneRequestInFlight();
    void disabledPollAsksNothing();

private:
    // Valid only once initTestCase() has built the state.
    AppState& state() { return *m_state; }
    // The service holds `playlists`; the state boots afresh from it.
    void reset(const QList<QJsonObject>& playlists);
    // The address comes from the running list server, so the playlist can really be downloaded;
    // path should be one its handler knows, otherwise the answer is 404.
    QJsonObject m3uPlaylist(qint64 id, const QString& name, const QString& path) const
    {
        return playlistJson(id, name, m_lists.url(path).toString());
    }
    // Id 0 gives a form that adds a playlist; another id gives one that edits the playlist with
    // that id.
    std::unique_ptr<PlaylistForm> newForm(qint64 playlistId = 0);
    void fill(PlaylistForm& form, Kind kind, const QString& name, const QString& address,
        const QString& username = {}, const QString& password = {});

    FakeCompanion m_companion;
    FixtureHttpServer m_lists;
    FakeXtream m_xtream;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    // Declared after the servers, the directory and the lifecycle, so it is destroyed before them.
    // The state is given a plain pointer to m_lifecycle, which therefore has to outlive it.
    std::unique_ptr<AppState> m_state;
    // The handler reads this when a request arrives, so a case can change the answer without
    // installing a new handler.
    ScriptedResponse m_probe;
};

// Runs once, before the first case. The handler looks at the user agent before the path, so a
// probe of /a.m3u gets m_probe and not the channel list.
void TestPlaylistFlows::initTestCase()
{
    m_lists.setHandler([this](const RecordedRequest& request) -> ScriptedResponse {
        // Only the connection test sends this user agent.
        if (request.header("User-Agent") == "Orvia/1.0.6")
            return m_probe;
        // Three channels here against two in /b.m3u let a channel count tell which list is loaded.
        if (request.path == "/a.m3u")
            return { .body = m3u({ u"Trt 1"_s, u"Show Tv"_s, u"Star"_s }) };
        if (request.path == "/b.m3u")
            return { .body = m3u({ u"Kanal D"_s, u"Atv"_s }) };
        // The download succeeds but holds no channel, which separates a list that cannot be used
        // from one that cannot be reached.
        if (request.path == "/empty.m3u")
            return { .body = "#EXTM3U\n" };
        return { .status = 404 };
    });
    m_xtream.account(u"/x"_s);
    AppState::Dependencies dependencies;
    dependencies.serviceUrl = m_companion.baseUrl();
    dependencies.secureBackend = std::make_shared<MemoryKeyValue>();
    // The preferences live in a temporary directory that is removed with the test object, so a run
    // leaves no settings behind for the next.
    dependencies.prefsPath = m_dir.filePath(u"prefs.ini"_s);
    dependencies.clock = std::make_shared<ManualClock>();
    dependencies.lifecycle = &m_lifecycle;
    m_state = std::make_unique<AppState>(std::move(dependencies), nullptr);
}

// Qt Test calls this before each test function and again before each data row, so an answer
// scripted for one row does not reach the next. The probe answer is put back here and not in
// reset().
void TestPlaylistFlows::init()
{
    m_companion.clearOverrides();
    m_probe = { .body = "#EXTM3U\n" };
}

// Deletes what the state still holds, gives the service its new list, then boots. The loop walks a
// copy because deleting changes the state's own list.
void TestPlaylistFlows::reset(const QList<QJsonObject>& playlists)
{
    // A scripted answer to DELETE or GET still in place would disturb the deletions and the boot
    // below.
    m_companion.clearOverrides();
    // A playlist the service no longer knows is refused; the boot below
    // forgets it all the same.
    for (const PlaylistSource& source : QList<PlaylistSource>(state().playlists()))
        (void)runTask(state().deletePlaylist(source));
    // Has to follow the deletions: cases reuse ids such as 1 and 2, and deleting an old playlist 1
    // afterwards would take the new one from the service.
    m_companion.setPlaylists(playlists);
    awaitTask(state().runBoot());
    // A failed comparison marks the test as failed but returns from this helper alone, so the
    // calling case still runs on.
    QCOMPARE(state().phase(), playlists.isEmpty() ? AppState::Phase::NeedsPlaylist : AppState::Phase::Ready);
}

// With a nonzero id the form then shows the stored playlist's fields, which formEditsAPlaylist()
// checks before it changes them.
std::unique_ptr<PlaylistForm> TestPlaylistFlows::newForm(qint64 playlistId)
{
    auto form = std::make_unique<PlaylistForm>();
    form->setState(m_state.get());
    form->setPlaylistId(playlistId);
    return form;
}

// Goes through the setters as typing would, and also writes the empty defaults, so the form holds
// exactly what the caller passed.
void TestPlaylistFlows::fill(PlaylistForm& form, Kind kind, const QString& name, const QString& address,
    const QString& username, const QString& password)
{
    form.setKind(kind);
    form.setName(name);
    form.setAddress(address);
    form.setUsername(username);
    form.setPassword(password);
}

// ---- The form ---------------------------------------------------------------

void TestPlaylistFlows::formChecksRequiredFields_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("missing"); // fields that say "Zorunlu alan"

    QTest::addRow("xtream, nothing typed") << Kind::Xtream << QString() << QString() << QString()
                                           << QStringList { u"address"_s, u"username"_s, u"password"_s };
    // Blanks and tabs count as empty here, even in the password, although a filled password keeps
    // its blanks when sent.
    QTest::addRow("xtream, blanks only") << Kind::Xtream << u"  "_s << u" "_s << u"\t"_s
                                         << QStringList { u"address"_s, u"username"_s, u"password"_s };
    QTest::addRow("xtream without password")
        << Kind::Xtream << u"sunucu.example"_s << u"ali"_s << QString() << QStringList { u"password"_s };
    QTest::addRow("m3u without address")
        << Kind::M3u << QString() << QString() << QString() << QStringList { u"address"_s };
}

// Nothing is sent while a required field is empty; each says so only after
// the first submit, and stops once it is filled.
void TestPlaylistFlows::formChecksRequiredFields()
{
    QFETCH(Kind, kind);
    QFETCH(QString, address);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QStringList, missing);
    reset({});
    const qsizetype posts = m_companion.count(u"POST /playlists"_s);
    auto form = newForm();
    fill(*form, kind, u"Ad"_s, address, username, password);
    const auto errors = [&form] {
        return QStringList { form->addressError(), form->usernameError(), form->passwordError() };
    };
    // The constructor with a number makes three empty strings, that is, no message on any of the
    // three fields before the first submit.
    QCOMPARE(errors(), QStringList(3));

    QSignalSpy submitted(form.get(), &PlaylistForm::submitted);
    form->submit();
    // The refusal comes within submit() itself, so there is no answer to wait for.
    QVERIFY(!form->busy());
    QStringList expected;
    // Builds the messages in the order errors() returns them. For "xtream without password" that
    // is two empty strings followed by requiredText.
    for (const QString& field : { u"address"_s, u"username"_s, u"password"_s })
        expected.append(missing.contains(field) ? requiredText : QString());
    QCOMPARE(errors(), expected);

    // There is no second submit: filling the fields is enough to clear the messages.
    form->setAddress(u"sunucu.example"_s);
    form->setUsername(u"ali"_s);
    form->setPassword(u"sır"_s);
    QCOMPARE(errors(), QStringList(3));
    QCOMPARE(m_companion.count(u"POST /playlists"_s), posts);
    QCOMPARE(submitted.count(), 0);
}

void TestPlaylistFlows::formSubmits_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    // The list path when it starts with "/", "xtream" for the Xtream account.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedUsername");
    QTest::addColumn<QString>("error"); // empty: submitted()

    const QString none;
    QTest::addRow("m3u, unnamed, without a scheme") << Kind::M3u << u"  "_s << u"b.m3u"_s << none << none
                                                    << Answer::accepts << u"Listem"_s << none << none;
    QTest::addRow("m3u, named, with a scheme") << Kind::M3u << u" Ev listesi "_s << u"/a.m3u"_s << none
                                               << none << Answer::accepts << u"Ev listesi"_s << none << none;
    // The password keeps its leading blanks, since they may belong to it; the user name loses the
    // ones around it.
    QTest::addRow("xtream fields are trimmed except the password")
        << Kind::Xtream << u"Spor"_s << u"xtream"_s << u" user9 "_s << u"  gizli şifre"_s << Answer::accepts
        << u"Spor"_s << u"user9"_s << none;
    QTest::addRow("m3u ignores user name and password")
        << Kind::M3u << u"Ev"_s << u"/a.m3u"_s << u"ali"_s << u"sır"_s << Answer::accepts << u"Ev"_s << none
        << none;
    // The service accepts this one, so the playlist stays stored while the form reports an error
    // and does not emit submitted().
    QTest::addRow("stored, but no live channel")
        << Kind::M3u << u"Boş"_s << u"/empty.m3u"_s << none << none << Answer::accepts << u"Boş"_s << none
        << savedNotLoaded + noLiveChannels + secondLine;
    // The expected text is the one given for the url field in the scripted answer, not its general
    // message.
    QTest::addRow("service refuses with 422")
        << Kind::M3u << u"Ev"_s << u"/a.m3u"_s << none << none << Answer::refuses422 << u"Ev"_s << none
        << u"Adres geçerli bir bağlantı olmalı."_s;
    QTest::addRow("service fails") << Kind::M3u << u"Ev"_s << u"/a.m3u"_s << none << none << Answer::fails500
                                   << u"Ev"_s << none << serverTrouble;
}

void TestPlaylistFlows::formSubmits()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(Answer, answer);
    QFETCH(QString, storedName);
    QFETCH(QString, storedUsername);
    QFETCH(QString, error);
    reset({});
    if (answer == Answer::refuses422)
        m_companion.override(u"POST /playlists"_s,
            ScriptedResponse::json(422,
                R"({"error":"validation_failed","message":"Girilen bilgiler geçersiz.","errors":{"url":["Adres geçerli bir bağlantı olmalı."]}})"));
    if (answer == Answer::fails500)
        m_companion.override(u"POST /playlists"_s,
            ScriptedResponse::json(500, R"({"error":"server","message":"Sunucuda bir sorun oluştu"})"));
    const QString typed = address == u"xtream" ? m_xtream.url(u"/x"_s)
        : address.startsWith(u'/')             ? m_lists.url(address).toString()
                                               : m_lists.baseUrl().mid(7) + u'/' + address;
    const qsizetype posts = m_companion.count(u"POST /playlists"_s);

    auto form = newForm();
    fill(*form, kind, name, typed, username, password);
    QSignalSpy submitted(form.get(), &PlaylistForm::submitted);
    QSignalSpy busy(form.get(), &PlaylistForm::busyChanged);
    form->submit();
    QVERIFY(form->busy());
    QTRY_VERIFY(!form->busy());
    // One change when the request starts and one when it ends; a third would mean that the form
    // flickered in between.
    QCOMPARE(busy.count(), 2);

    QCOMPARE(form->errorText(), error);
    QCOMPARE(submitted.count(), error.isEmpty() ? 1 : 0);
    QCOMPARE(m_companion.count(u"POST /playlists"_s), posts + 1);
    const QJsonObject sent = bodyOf(m_companion.last(u"POST /playlists"_s));
    QCOMPARE(sent.value(u"name"_s).toString(), storedName);
    QCOMPARE(sent.value(u"type"_s).toString(), kind == Kind::Xtream ? u"xtream"_s : u"m3u"_s);
    QCOMPARE(sent.value(u"url"_s).toString(),
        typed.startsWith(u"http://"_s) ? typed.trimmed() : u"http://"_s + typed.trimmed());
    if (kind == Kind::Xtream) {
        QCOMPARE(sent.value(u"username"_s).toString(), storedUsername);
        QCOMPARE(sent.value(u"password"_s).toString(), password);
    } else {
        // Both an absent field and a JSON null pass, since neither is a string.
        QVERIFY2(!sent.value(u"username"_s).isString() && !sent.value(u"password"_s).isString(),
            "an M3U playlist carries neither user name nor password");
    }

    // Judged by the service's answer and not by the error text: the row without a live channel has
    // an error and yet one stored playlist.
    const bool stored = answer == Answer::accepts;
    QCOMPARE(state().playlists().size(), stored ? 1 : 0);
    // A stored playlist empties the form for the next one; a refused one
    // keeps the texts for correcting.
    QCOMPARE(form->address(), stored ? QString() : typed);
    QCOMPARE(form->name(), stored ? QString() : name);
    // Even the 422 about the url is shown as the form's general error and leaves the address field
    // without a message.
    QCOMPARE(form->addressError(), QString());
    // The added playlist becomes the active one, even when its list could not be loaded.
    if (stored)
        QCOMPARE(state().activeName(), storedName);
}

void TestPlaylistFlows::formSendsOnceWhileBusy()
{
    reset({});
    ScriptedResponse slow = ScriptedResponse::json(
        201, jsonBytes(QJsonObject { { u"data"_s, m3uPlaylist(700, u"Yavaş"_s, u"/b.m3u"_s) } }));
    // Keeps the first request open long enough for the second submit() to meet a busy form.
    slow.headerDelay = 300ms;
    m_companion.override(u"POST /playlists"_s, slow);
    const qsizetype posts = m_companion.count(u"POST /playlists"_s);

    auto form = newForm();
    fill(*form, Kind::M3u, QString(), m_lists.url(u"/b.m3u"_s).toString());
    QSignalSpy submitted(form.get(), &PlaylistForm::submitted);
    form->submit();
    form->submit();
    QVERIFY(form->busy());
    QVERIFY(submitted.wait(5000));
    form->submit(); // the fields were emptied: nothing to send
    QCOMPARE(m_companion.count(u"POST /playlists"_s), posts + 1);
    QCOMPARE(state().activeIdOrZero(), 700);
    // The state learnt of playlist 700 from the scripted answer. Adding it here brings the
    // service's own list into line with the state.
    m_companion.addPlaylist(m3uPlaylist(700, u"Yavaş"_s, u"/b.m3u"_s));
}

void TestPlaylistFlows::formEditsAPlaylist_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("error");

    // The stored name is sent in place of the blanks, while the form goes on showing what was
    // typed.
    QTest::addRow("emptied name keeps the stored one")
        << false << u"  "_s << u"/b.m3u"_s << u"İkinci"_s << QString();
    QTest::addRow("renamed") << false << u"Yeni ad"_s << u"/b.m3u"_s << u"Yeni ad"_s << QString();
    // Changing the active playlist loads it again, so an empty list is reported at once. The
    // opening words differ from those used when adding.
    QTest::addRow("the active one fails to load")
        << true << u"Ev"_s << u"/empty.m3u"_s << u"Ev"_s
        << u"Kaydedildi ancak liste yüklenemedi: "_s + noLiveChannels;
    // The same empty list gives no error here, because a playlist that is not active is saved
    // without being loaded.
    QTest::addRow("another one that would fail is not loaded")
        << false << u"İkinci"_s << u"/empty.m3u"_s << u"İkinci"_s << QString();
}

void TestPlaylistFlows::formEditsAPlaylist()
{
    QFETCH(bool, active);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, storedName);
    QFETCH(QString, error);
    // Playlist 2 is of type xtream although its address is an M3U file. That does no harm, since
    // it stays inactive and is not loaded; it is there for its user name and for a password that
    // starts with a blank.
    reset({ m3uPlaylist(1, u"Ev"_s, u"/a.m3u"_s),
        playlistJson(
            2, u"İkinci"_s, m_lists.url(u"/b.m3u"_s).toString(), u"xtream"_s, u"user9"_s, u" şifre"_s) });
    const qint64 id = active ? 1 : 2;
    QCOMPARE(state().activeIdOrZero(), 1);

    auto form = newForm(id);
    QVERIFY(form->editing());
    QCOMPARE(form->originalName(), active ? u"Ev"_s : u"İkinci"_s);
    QCOMPARE(form->name(), form->originalName());
    QCOMPARE(form->kind(), active ? Kind::M3u : Kind::Xtream);
    QCOMPARE(form->address(), m_lists.url(active ? u"/a.m3u"_s : u"/b.m3u"_s).toString());
    QCOMPARE(form->username(), active ? QString() : u"user9"_s);
    QCOMPARE(form->password(), active ? QString() : u" şifre"_s);

    form->setName(name);
    form->setAddress(m_lists.url(path).toString());
    QSignalSpy submitted(form.get(), &PlaylistForm::submitted);
    form->submit();
    QTRY_VERIFY(!form->busy());
    QCOMPARE(form->errorText(), error);
    QCOMPARE(submitted.count(), error.isEmpty() ? 1 : 0);
    // The id is part of the path, so a PUT for the other playlist would not be found and the
    // comparisons below would fail.
    const QJsonObject sent = bodyOf(m_companion.last(u"PUT /playlists/%1"_s.arg(id)));
    QCOMPARE(sent.value(u"name"_s).toString(), storedName);
    QCOMPARE(sent.value(u"url"_s).toString(), m_lists.url(path).toString());
    // The password was not touched in the form, so its leading blank has to survive being read
    // from the state and sent back.
    if (!active)
        QCOMPARE(sent.value(u"password"_s).toString(), u" şifre"_s);
    QCOMPARE(state().activeIdOrZero(), 1);
    // Unlike adding, editing leaves the typed texts in the form, even a name of blanks.
    QCOMPARE(form->name(), name);
}

// The form goes while its playlist is being sent: the addition still
// happens and nobody is told.
void TestPlaylistFlows::formGoneBeforeTheAnswer()
{
    reset({});
    ScriptedResponse slow = ScriptedResponse::json(
        201, jsonBytes(QJsonObject { { u"data"_s, m3uPlaylist(800, u"Geç"_s, u"/b.m3u"_s) } }));
    slow.headerDelay = 200ms;
    m_companion.override(u"POST /playlists"_s, slow);
    auto form = newForm();
    fill(*form, Kind::M3u, u"Geç"_s, m_lists.url(u"/b.m3u"_s).toString());
    form->submit();
    // Destroys the form while the answer is still 200 ms away. Playlist 800 can become active
    // afterwards only if the state, and not the form, carries the addition through.
    form.reset();
    QTRY_COMPARE(state().activeIdOrZero(), 800);
    m_companion.addPlaylist(m3uPlaylist(800, u"Geç"_s, u"/b.m3u"_s));
}

// ---- A playlist's tile ------------------------------------------------------

void TestPlaylistFlows::entrySelects()
{
    reset({ m3uPlaylist(1, u"Ev"_s, u"/a.m3u"_s), m3uPlaylist(2, u"Spor"_s, u"/b.m3u"_s) });
    // Three channels show that playlist 1 is loaded; after the selection the count has to fall to
    // the two of playlist 2.
    QCOMPARE(state().channelCount(), 3);
    PlaylistEntry entry;
    entry.setState(m_state.get());
    entry.setPlaylistId(2);
    QSignalSpy selected(&entry, &PlaylistEntry::selected);
    entry.select();
    QVERIFY(entry.busy());
    // A second call while the entry is busy is ignored, which is why selected() is counted as one
    // below.
    entry.select();
    QVERIFY(selected.wait(5000));
    QCOMPARE(selected.count(), 1);
    QVERIFY(!entry.busy());
    QCOMPARE(entry.errorText(), QString());
    QCOMPARE(state().activeIdOrZero(), 2);
    QCOMPARE(state().channelCount(), 2);
}

void TestPlaylistFlows::entryRemoves_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("error");
    QTest::addRow("removed") << qint64(1) << false << QString();
    QTest::addRow("the service fails") << qint64(1) << true << serverTrouble;
    // Id 99 is in neither the state nor the service, so no message from the service is expected
    // but the entry's own general one.
    QTest::addRow("no such playlist") << qint64(99) << false << u"Playlist silinemedi"_s;
}

void TestPlaylistFlows::entryRemoves()
{
    QFETCH(qint64, id);
    QFETCH(bool, refused);
    QFETCH(QString, error);
    reset({ m3uPlaylist(1, u"Ev"_s, u"/a.m3u"_s), m3uPlaylist(2, u"Spor"_s, u"/b.m3u"_s) });
    if (refused)
        m_companion.override(u"DELETE /playlists/1"_s,
            ScriptedResponse::json(500, R"({"error":"server","message":"Sunucuda bir sorun oluştu"})"));
    PlaylistEntry entry;
    entry.setState(m_state.get());
    entry.setPlaylistId(id);
    QSignalSpy removed(&entry, &PlaylistEntry::removed);
    QSignalSpy errors(&entry, &PlaylistEntry::errorTextChanged);
    entry.remove();
    QTRY_VERIFY(!entry.busy());
    QCOMPARE(entry.errorText(), error);
    QCOMPARE(removed.count(), error.isEmpty() ? 1 : 0);
    // Two playlists were set up: a successful removal leaves one, a failure leaves both.
    QCOMPARE(state().playlists().size(), error.isEmpty() ? 1 : 2);
    if (error.isEmpty())
        return;
    // The same failure again is heard again.
    entry.remove();
    QTRY_VERIFY(!entry.busy());
    // The text is set by the first failure, cleared when the second attempt starts and set again.
    // Without the clearing, the equal text would bring no change signal.
    QCOMPARE(errors.count(), 3);
}

// ---- The connection check ---------------------------------------------------

void TestPlaylistFlows::connectionCheck_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("start");
    QTest::addColumn<ConnectionSummary::Tone>("tone");
    QTest::addRow("reachable") << 200 << u"Ulaşılabilir · "_s << ConnectionSummary::Tone::Reachable;
    QTest::addRow("refused") << 403 << u"Sağlayıcı erişime izin vermiyor (403) · "_s
                             << ConnectionSummary::Tone::Failed;
}

void TestPlaylistFlows::connectionCheck()
{
    QFETCH(int, status);
    QFETCH(QString, start);
    QFETCH(ConnectionSummary::Tone, tone);
    reset({ m3uPlaylist(1, u"Ev"_s, u"/a.m3u"_s) });
    // The delay keeps the check busy while run() is called a second time.
    m_probe = { .status = status, .body = "#EXTM3U\n", .headerDelay = 100ms };
    // Read after the boot, so the list download done by reset() is not counted as part of the
    // check.
    const qsizetype before = m_lists.requestCount();

    ConnectionCheck check;
    check.setState(m_state.get());
    QVERIFY(!check.hasResult());
    QSignalSpy finished(&check, &ConnectionCheck::finished);
    check.run();
    QVERIFY(check.busy());
    check.run();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!check.busy());
    QVERIFY(check.hasResult());
    // One request proves both that the second run() sent nothing and that the check did not load
    // the list again.
    QCOMPARE(m_lists.requestCount(), before + 1);
    QVERIFY2(check.result().text.startsWith(start), qPrintable(check.result().text));
    // The time is taken from the check's own resultAt(), so the comparison holds even if the
    // minute changes during the test.
    QVERIFY2(
        check.result().text.endsWith(check.resultAt().toString(u"HH:mm"_s)), qPrintable(check.result().text));
    QCOMPARE(check.result().tone, tone);
    // A 403 is a finished result with the tone Failed; the error text stays empty in both rows.
    QCOMPARE(check.errorText(), QString());
}

// ---- The first-run poll -----------------------------------------------------

void TestPlaylistFlows::pollPicksUpAPlaylist()
{
    reset({});
    RemotePlaylistPoll poll;
    poll.setInterval(20);
    // The spy has to be in place before setState(), which sets the poll going.
    QSignalSpy checked(&poll, &RemotePlaylistPoll::checked);
    poll.setState(m_state.get());
    QVERIFY(checked.wait(5000));
    QCOMPARE(state().phase(), AppState::Phase::NeedsPlaylist);

    // Added at the service alone, without telling the state, so the poll is what has to discover
    // it.
    m_companion.addPlaylist(m3uPlaylist(1, u"Panelden"_s, u"/b.m3u"_s));
    QTRY_COMPARE(state().phase(), AppState::Phase::Ready);
    QCOMPARE(state().activeName(), u"Panelden"_s);
    // Waited for separately, because the phase can be Ready before the channels have been loaded.
    QTRY_COMPARE(state().channelCount(), 2);
}

// Ticks come every 10 ms, the service answers after 150: each tick while a
// request runs is skipped.
void TestPlaylistFlows::pollKeepsOneRequestInFlight()
{
    reset({});
    ScriptedResponse slow = ScriptedResponse::json(200, R"({"data":[]})");
    slow.headerDelay = 150ms;
    m_companion.override(u"GET /playlists"_s, slow);
    const qsizetype before = m_companion.count(u"GET /playlists"_s);

    auto poll = std::make_unique<RemotePlaylistPoll>();
    poll->setInterval(10);
    QSignalSpy checked(poll.get(), &RemotePlaylistPoll::checked);
    poll->setState(m_state.get());
    QTRY_VERIFY_WITH_TIMEOUT(checked.count() >= 3, 5000);
    // Equal to the number of checks, or one more while an answer is pending: three checks allow
    // three or four requests. Sending on each 10 ms tick would give about fifteen for one 150 ms
    // answer.
    const qsizetype asked = m_companion.count(u"GET /playlists"_s) - before;
    QVERIFY2(asked >= checked.count() && asked <= checked.count() + 1,
        qPrintable(u"%1 requests for %2 checks"_s.arg(asked).arg(checked.count())));
    // Gone while a request runs: the request ends unheard and no other follows.
    QTRY_VERIFY(poll->busy());
    poll.reset();
    // The request in flight may reach the service only after this count is read, so the wait below
    // tolerates one more and fails on a second.
    const qsizetype atReset = m_companion.count(u"GET /playlists"_s);
    // A bounded wait, for a negative: over 300 ms a poll still ticking would
    // have asked at least once more after the answer in flight (150 ms).
    QVERIFY(!QTest::qWaitFor([&] { return m_companion.count(u"GET /playlists"_s) - atReset > 1; }, 300));
}

void TestPlaylistFlows::disabledPollAsksNothing()
{
    reset({});
    const qsizetype before = m_companion.count(u"GET /playlists"_s);
    RemotePlaylistPoll poll;
    // Switched off before the state is set, since setState() would otherwise start the polling.
    poll.setEnabled(false);
    poll.setInterval(10);
    poll.setState(m_state.get());
    QSignalSpy checked(&poll, &RemotePlaylistPoll::checked);
    // A bounded wait: proving that nothing happens takes some time; twenty
    // intervals would have brought about twenty checks.
    QVERIFY(!checked.wait(200));
    QCOMPARE(m_companion.count(u"GET /playlists"_s), before);

    // Enabling alone starts the poll, with no new setState(). It also shows that the silence
    // before came from the flag and not from a poll that could not run.
    poll.setEnabled(true);
    QVERIFY(checked.wait(5000));
    QVERIFY(m_companion.count(u"GET /playlists"_s) > before);
}

int main(int argc, char** argv)
{
    // Sockets and timers need the application's event loop, so it is created before the test
    // object and outlives it. No window is opened, so the core application is enough.
    QCoreApplication app(argc, argv);
    TestPlaylistFlows test;
    // The result is the number of failed tests, so the process exits with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_playlist_flows.moc"
