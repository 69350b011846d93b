/*
 * Drives one application window with real mouse and key events, then checks what is on screen,
 * what the application state holds and what the fake service received. The window, the service and
 * the state live for the whole run, so each case begins with reset(), which brings all three back
 * to a known point and boots again. From there control goes through click(), typeInto() and
 * chooseType() into the QML items, and on through the state to the service. Results arrive
 * asynchronously: a case waits for a visible sign that an action has ended, such as the page
 * depth, before it makes its one-time comparisons.
 */
#include "await_task.h"
#include "core/config.h"
#include "quick_support.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/playlist_actions.h"
#include "state/playlist_form.h"
#include "state_fixtures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <qrcodegen.hpp>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace orvia::testing;
using namespace state_test;

namespace {

// Kept as a QRgb because it is matched against grabbed pixels as well as against colour
// properties, where it is wrapped in a QColor.
const QRgb accent = qRgb(0xFB, 0xBF, 0x24);
const QString noteText
    = u"Orvia yalnızca bir medya oynatıcıdır; içerik sağlamaz veya satmaz. Yalnızca erişim "
      u"hakkına sahip olduğunuz içerikleri ekleyin."_s;
// The add form's message is put together from this prefix, the reason and secondLine.
// formProblems() compares the whole text where the reason is fixed and just this prefix where it
// is not. The edit form words its failure differently.
const QString savedNotLoaded = u"Playlist kaydedildi ancak yüklenemedi: "_s;
const QString secondLine = u"\nBilgileri kontrol edip listeden tekrar seçebilir veya silebilirsin."_s;
const QString noLiveChannels = u"Bu listede canlı kanal bulunamadı."_s;

// Takes the pointer as it comes from last(). A null request or a body that is no JSON object gives
// an empty object, so the comparison that follows fails with an empty value instead of crashing.
// Checks that a key is absent would pass on an empty object, so compare a present value first.
QJsonObject bodyOf(const RecordedRequest* request)
{
    return request ? QJsonDocument::fromJson(request->body).object() : QJsonObject {};
}

// "xtream" or "m3u": the kind the playlist form item's flow holds.
QString kindOf(const QQuickItem* form)
{
    // The item exposes its flow object through the "form" property. When that is missing, the
    // returned text matches neither kind, and the failing comparison prints it.
    const auto* flow = form->property("form").value<PlaylistForm*>();
    if (!flow)
        return u"(no form)"_s;
    return flow->kind() == PlaylistForm::Kind::Xtream ? u"xtream"_s : u"m3u"_s;
}

// Asks by class name, which needs no private Qt header and also matches the types derived from it,
// such as ListView.
bool isFlickable(const QQuickItem* item)
{
    return item->inherits("QQuickFlickable");
}

// Takes a QObject rather than an item because a rectangle's border is a grouped object, not an
// item. A missing property gives an invalid colour, which equals no real one.
QColor colorOf(const QObject* item, const char* property = "color")
{
    return item->property(property).value<QColor>();
}

} // namespace

// The playlists screen, the first-run layouts, the playlist form, the edit
// screen and the connection test row in the real application window, with
// the application state talking to a loopback companion service and
// loopback providers.
class TestPlaylistsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name: initTestCase() runs once, init() before each case and
    // each data row, and a slot ending in _data fills the table for the case of the same name.
    void initTestCase();
    void init();
    void firstRunLayoutFollowsTheWidth_data();
    void firstRunLayoutFollowsTheWidth();
    void deviceCardCopies_data();
    void deviceCardCopies();
    void firstRunAddsThroughTheForm_data();
    void firstRunAddsThroughTheForm();
    void formKeepsTextsAcrossTypes();
    void formProblems_data();
    void formProblems();
    void longNameStaysOnOneLine();
    void editPlaylist();
    void editActivePlaylistThatFailsToLoad();
    void editScreenOutlivesTheList();
    void deleteFromTheScreen_data();
    void deleteFromTheScreen();
    void deleteFailureShowsAMessage();
    void namesAndMessagesStayText();
    void deleteLastLeavesTheScreenOnTop();
    void selectingClosesTheScreen_data();
    void selectingClosesTheScreen();
    void busyFormSendsOnce();
    void offlineBootShowsThePill();
    void firstRunPicksUpAPlaylistFromThePanel();
    void connectionTestRow_data();
    void connectionTestRow();

private:
    // Callers use this afresh in each expression and count on getting the one state object that
    // the window shows.
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    QQuickItem* root() const { return m_view->rootObject(); }
    QQuickItem* navigation() const { return findItem(root(), u"navigation"_s); }
    // The depth counts the gate page at the bottom, so 1 is the gate alone, 2 the playlists screen
    // above it and 3 the edit screen above that.
    int depth() const { return navigation()->property("depth").toInt(); }
    QQuickItem* topPage() const { return navigation()->property("currentItem").value<QQuickItem*>(); }
    QQuickItem* gateScreen() const;
    // Searches the top page alone. The playlists screen and the edit screen both hold an
    // "addPlaylistForm", so a search from the root could find the covered one.
    QQuickItem* onTop(const QString& name) const { return findItem(topPage(), name); }

    // Deletes what the state has, puts `playlists` on the service, closes the
    // pages above the gate and boots again; the window is `width` wide.
    void reset(const QList<QJsonObject>& playlists, int width = 1280);
    // Gives 101 first and then counts up, so no two calls share an id. Request counts keyed by id,
    // such as those for DELETE, therefore don't mix between cases.
    qint64 nextId() { return ++m_lastId; }
    QJsonObject m3uPlaylist(qint64 id, const QString& name, const QString& path);
    QJsonObject xtreamPlaylist(qint64 id, const QString& name);
    // Opens the playlists screen from the home page with a click.
    void openPlaylistsScreen();
    void waitForNavigation();

    void reveal(QQuickItem* item);
    void click(QQuickItem* item);
    // Focuses the form field by a click and types text into it, replacing what it held.
    void typeInto(QQuickItem* form, const QString& field, const QString& text);
    QQuickItem* input(QQuickItem* form, const QString& field) const;
    QString fieldText(QQuickItem* form, const QString& field) const;
    void chooseType(QQuickItem* form, const QString& type);
    void shoot(const QString& name);

    // Members are destroyed in reverse order, so the window goes first and the lifecycle object,
    // the directory and the servers it works with go after it. Keep m_view below them.
    FakeCompanion m_companion;
    FakeXtream m_xtream;
    FixtureHttpServer m_lists;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    std::unique_ptr<QQuickView> m_view;
    qint64 m_lastId = 100;
};

// The loader swaps its item when the phase changes between first run and ready. Fetch the screen
// again after such a change, since an earlier pointer may refer to a deleted item. The result is
// null while the loader is missing or empty.
QQuickItem* TestPlaylistsScreen::gateScreen() const
{
    QQuickItem* loader = findItem(root(), u"gateScreen"_s);
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

// The path has to be one that m_lists answers, otherwise the playlist can be stored but not
// loaded.
QJsonObject TestPlaylistsScreen::m3uPlaylist(qint64 id, const QString& name, const QString& path)
{
    return playlistJson(id, name, m_lists.url(path).toString());
}

// The password starts with two spaces and holds non-ASCII letters on purpose: cases compare it
// unchanged, which shows that it is neither trimmed nor damaged on the way.
QJsonObject TestPlaylistsScreen::xtreamPlaylist(qint64 id, const QString& name)
{
    return playlistJson(id, name, m_xtream.url(u"/x"_s), u"xtream"_s, u"user9"_s, u"  gizli şifre"_s);
}

// Sets up what all cases share. The three lists hold 3, 2 and 0 channels, so a channel count tells
// which playlist has been loaded, and the empty one gives a load that fails after a successful
// save.
void TestPlaylistsScreen::initTestCase()
{
    m_lists.on("GET", "/a.m3u", { .body = m3u({ u"Trt 1"_s, u"Show Tv"_s, u"Star"_s }) });
    m_lists.on("GET", "/b.m3u", { .body = m3u({ u"Kanal D"_s, u"Atv"_s }) });
    m_lists.on("GET", "/empty.m3u", { .body = "#EXTM3U\n" });
    m_xtream.account(u"/x"_s);

    startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle);
    // The narrow first-run layout needs a window below the desktop minimum.
    m_view->setMinimumSize(QSize(360, 480));
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Startup has to settle on the first-run screen before the first case calls reset(), which
    // boots the state again.
    QTRY_VERIFY(gateScreen() && gateScreen()->objectName() == u"firstRunScreen"_s);
}

// Set here rather than once in initTestCase(), because Qt Test drops the pattern when a test
// function ends.
void TestPlaylistsScreen::init()
{
    // A warning of the QML engine (a failed binding, a type error) fails the case.
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/"_s));
}

// The stack changes its depth at the start of a transition, while the pages are still moving. Wait
// here before clicking or grabbing, or the click may land where the item no longer is.
void TestPlaylistsScreen::waitForNavigation()
{
    QTRY_VERIFY(!navigation()->property("busy").toBool());
}

void TestPlaylistsScreen::reset(const QList<QJsonObject>& playlists, int width)
{
    // Scripted answers go first, so that one left by an earlier case can't answer the requests
    // made below.
    m_companion.clearOverrides();
    // A copy of the list, because each deletion changes the one the state holds while this loop
    // walks over it.
    const QList<PlaylistSource> old = state()->playlists();
    // A playlist the service no longer knows is refused; the boot below
    // forgets it all the same.
    for (const PlaylistSource& source : old)
        (void)runTask(state()->deletePlaylist(source));
    // Evaluated in the context of the navigation item, so that depth, pop and StackView resolve as
    // they do in its own QML. Each pop removes one page without animation, and the loop ends with
    // the gate page left.
    QQmlExpression pop(qmlContext(navigation()), navigation(),
        u"{ while (depth > 1) pop(undefined, StackView.Immediate); }"_s);
    pop.evaluate();
    // A script error does not throw into C++, so it has to be asked for; otherwise pages left open
    // would show up later as a puzzling wrong depth.
    QVERIFY2(!pop.hasError(), qPrintable(pop.error().toString()));
    // The service gets its new list before the boot, which reads it. With no stored choice left,
    // the first playlist becomes the active one, and cases rely on that order.
    m_companion.setPlaylists(playlists);
    m_view->resize(width, 800);
    awaitTask(state()->runBoot());
    // An empty list has to end in NeedsPlaylist and any other in Ready. A list given here must
    // therefore be one the application can boot with.
    QCOMPARE(state()->phase(), playlists.isEmpty() ? AppState::Phase::NeedsPlaylist : AppState::Phase::Ready);
    // The window system applies a resize later, and the first-run layout depends on the width, so
    // wait for it before looking at the items.
    QTRY_COMPARE(m_view->width(), width);
    waitForNavigation();
    QCOMPARE(depth(), 1);
}

// Needs a reset() with at least one playlist, since the button sits on the live screen and the
// first-run screen doesn't stand in for it. Leaves the stack settled at depth 2.
void TestPlaylistsScreen::openPlaylistsScreen()
{
    QCOMPARE(gateScreen()->objectName(), u"liveScreen"_s);
    click(findItem(gateScreen(), u"playlistsButton"_s));
    QTRY_COMPARE(depth(), 2);
    waitForNavigation();
    QCOMPARE(topPage()->objectName(), u"playlistsScreen"_s);
}

// Scrolls the nearest flickable ancestor vertically so that a click can reach the item. An item
// outside any flickable, or already in full view, is left where it is. One taller than the view is
// aligned by its top edge.
void TestPlaylistsScreen::reveal(QQuickItem* item)
{
    QQuickItem* flickable = item->parentItem();
    while (flickable && !isFlickable(flickable))
        flickable = flickable->parentItem();
    if (!flickable)
        return;
    // Positions inside the content item don't change with scrolling, so they can be compared
    // directly with contentY.
    QQuickItem* content = flickable->property("contentItem").value<QQuickItem*>();
    const QRectF area = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const qreal visibleHeight = flickable->height();
    const qreal contentY = flickable->property("contentY").toReal();
    if (area.top() >= contentY && area.bottom() <= contentY + visibleHeight)
        return;
    // The lower bound of 0 covers content shorter than the view and keeps the clamp's range valid.
    // With a view of 480, content of 900 and an item at 600, maxY is 420, so the wanted 584
    // becomes 420 and the item shows 180 below the top.
    const qreal maxY = std::max<qreal>(0, flickable->property("contentHeight").toReal() - visibleHeight);
    flickable->setProperty("contentY", std::clamp<qreal>(area.top() - 16, 0, maxY));
    QCoreApplication::processEvents();
}

// A check that fails in here ends this helper, not the case that called it; the failure is
// recorded and the caller goes on. A null item is accepted as an argument and reported, so lookups
// can be passed in directly.
void TestPlaylistsScreen::click(QQuickItem* item)
{
    QVERIFY(item);
    QVERIFY2(item->isVisible(), qPrintable(item->objectName()));
    // Layouts place their items in the polish step before a frame.
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    // Reads the item's place, so the layout must be settled before it. Scrolling can ask for
    // another polish, which is why the wait is repeated before the centre is worked out.
    reveal(item);
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    clickCentre(item);
}

// The named item is a wrapper with a label and an error text. The editable item inside it, which
// takes focus and holds the text, comes from its "fieldFocus" property.
QQuickItem* TestPlaylistsScreen::input(QQuickItem* form, const QString& field) const
{
    QQuickItem* wrapper = findItem(form, field);
    return wrapper ? wrapper->property("fieldFocus").value<QQuickItem*>() : nullptr;
}

// Precondition: the form has this field, as the result of input() is used without a test.
QString TestPlaylistsScreen::fieldText(QQuickItem* form, const QString& field) const
{
    return input(form, field)->property("text").toString();
}

void TestPlaylistsScreen::typeInto(QQuickItem* form, const QString& field, const QString& text)
{
    QQuickItem* edit = input(form, field);
    QVERIFY2(edit, qPrintable(field));
    // Key events go to the item with active focus, so the click and the wait for focus must come
    // before the first key.
    click(edit);
    QTRY_VERIFY(edit->hasActiveFocus());
    // Selecting all and deleting goes through key events too, so the form sees the same edits as
    // from a user. With an empty text this leaves the field empty and focused.
    QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    typeText(m_view.get(), text);
    // Compared here so that a lost key or a wrong character is reported at the field and not at
    // some later result.
    QCOMPARE(edit->property("text").toString(), text);
}

void TestPlaylistsScreen::chooseType(QQuickItem* form, const QString& type)
{
    // Segment 0 is Xtream and segment 1 is M3U. The wait is on the flow's kind rather than on the
    // look of the segment, because fields and requests follow the flow.
    click(findItem(form, type == u"xtream" ? u"segment0"_s : u"segment1"_s));
    QTRY_COMPARE(kindOf(form), type);
}

// Waits for the page transition and the layout first, as a grab in between would save a half-moved
// picture.
void TestPlaylistsScreen::shoot(const QString& name)
{
    waitForNavigation();
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QVERIFY(saveScreenshot(m_view->grabWindow(), name));
}

// ---- First run --------------------------------------------------------------

void TestPlaylistsScreen::firstRunLayoutFollowsTheWidth_data()
{
    // 899 and 900 sit on either side of the switch: 900 is the first wide width. An empty
    // screenshot name means that no picture is saved for that row.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("screenshot");
    QTest::addRow("899") << 899 << false << u"playlists_first_run_narrow.png"_s;
    QTest::addRow("900") << 900 << true << QString();
    QTest::addRow("1280") << 1280 << true << u"playlists_first_run_wide.png"_s;
}

void TestPlaylistsScreen::firstRunLayoutFollowsTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(QString, screenshot);
    reset({}, width);

    QQuickItem* screen = gateScreen();
    QCOMPARE(screen->objectName(), u"firstRunScreen"_s);
    // Compares presence itself, so each row checks both that its own layout is there and that the
    // other one is not.
    QCOMPARE(findItem(screen, u"wideFirstRun"_s) != nullptr, wide);
    QCOMPARE(findItem(screen, u"deviceCard"_s) != nullptr, !wide);
    QVERIFY2(findItem(screen, u"remotePlaylistWatcher"_s), "the watcher polls in both layouts");
    QVERIFY(findItem(screen, u"addPlaylistForm"_s));
    QVERIFY(findText(screen, noteText));

    const QString code = state()->deviceCode();
    const QString key = state()->deviceKey();
    QVERIFY(!code.isEmpty() && !key.isEmpty());
    QQuickItem* codeText = findItem(screen, u"deviceCode"_s);
    QQuickItem* keyText = findItem(screen, u"deviceKey"_s);
    QVERIFY(codeText && keyText);
    QCOMPARE(codeText->property("text").toString(), code);
    QCOMPARE(keyText->property("text").toString(), key);
    QCOMPARE(colorOf(keyText), QColor(accent));

    if (!wide) {
        QVERIFY(findText(screen, u"Playlistini ekle"_s));
        QVERIFY2(findText(screen, u"CIHAZ ID"_s),
            "the card's labels are upper-cased without the Turkish dotted I");
        QVERIFY(findText(screen, u"ANAHTAR"_s));
        QQuickItem* keyCell = findItem(screen, u"deviceKeyCell"_s);
        QQuickItem* codeCell = findItem(screen, u"deviceCodeCell"_s);
        // The key cell has a fixed width, and the code cell must match its height so that the two
        // stand level in the card.
        QCOMPARE(keyCell->width(), 130.0);
        QCOMPARE(codeCell->height(), keyCell->height());
    } else {
        QVERIFY(findText(screen, u"Telefonla ekle"_s));
        // This label has the dotted İ, while the narrow card above shows a plain I, so the two
        // expected strings can't be shared.
        QVERIFY(findText(screen, u"CİHAZ ID"_s));
        QQuickItem* shortAddress = findItem(screen, u"webPanelShortAddress"_s);
        QString host = AppConfig::baseUrl();
        host.remove(0, host.indexOf(u"//"_s) + 2);
        QCOMPARE(shortAddress->property("text").toString(), host + u"/aktivasyon"_s);

        // The code drawn is the web panel address with this device's code.
        QQuickItem* qr = findItem(screen, u"qrCode"_s);
        QCOMPARE(qr->property("text").toString(), AppConfig::baseUrl() + u"/aktivasyon?code="_s + code);
        QCOMPARE(qr->width(), 170.0);
        QCOMPARE(qr->height(), 170.0);
        QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
        const QImage image = m_view->grabWindow();
        const QRect area = sceneRect(qr);
        // Encodes the item's own text again with the same library and compares the result with the
        // pixels, module by module. The text and the error correction level both shape the
        // pattern, so a change of level in the application has to be repeated here.
        const qrcodegen::QrCode expected = qrcodegen::QrCode::encodeText(
            qr->property("text").toString().toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int modules = expected.getSize();
        QCOMPARE(qr->property("modules").toInt(), modules);
        // The 8 leaves the four-module quiet zone on each side. Modules get a whole number of
        // pixels: with 33 modules, 170 / 41 is 4.1, so the unit is 4, the pattern takes 132 pixels
        // and starts (170 - 132) / 2 = 19 pixels in.
        const qreal unit = std::floor(170.0 / (modules + 8));
        const QPointF origin(
            area.left() + (170 - unit * modules) / 2, area.top() + (170 - unit * modules) / 2);
        // Mismatches are counted instead of ending at the first, so the failure tells a single
        // stray pixel from a wholly wrong code.
        int wrong = 0;
        for (int y = 0; y < modules; ++y) {
            for (int x = 0; x < modules; ++x) {
                // Samples the middle of each module, away from edges where rounding could pick a
                // neighbour. With the numbers above, module (0, 0) is read at 19 + 2 = 21 pixels
                // from the corner.
                const QPoint centre = (origin + QPointF((x + 0.5) * unit, (y + 0.5) * unit)).toPoint();
                const bool dark = qGray(image.pixel(centre)) < 128;
                wrong += dark != expected.getModule(x, y);
            }
        }
        QCOMPARE(wrong, 0);
        QVERIFY2(qGray(image.pixel(area.topLeft() + QPoint(3, 3))) > 250, "the quiet zone is white");
        const QRect keyArea = sceneRect(keyText);
        // Text edges are blended with the background, so a minimum number of amber pixels is asked
        // for, not an exact one.
        QVERIFY2(countPixels(image, keyArea, accent) > 30, "the key is drawn in amber");
    }
    if (!screenshot.isEmpty())
        shoot(screenshot);
}

void TestPlaylistsScreen::deviceCardCopies_data()
{
    // The "code" column says which of the two state values must end up on the clipboard.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("code");
    QTest::addColumn<QString>("message");
    QTest::addRow("code") << u"deviceCodeCell"_s << true << u"Cihaz ID kopyalandı"_s;
    QTest::addRow("key") << u"deviceKeyCell"_s << false << u"Anahtar kopyalandı"_s;
}

void TestPlaylistsScreen::deviceCardCopies()
{
    QFETCH(QString, cell);
    QFETCH(bool, code);
    QFETCH(QString, message);
    // The cells belong to the narrow layout's device card, so the window has to stay below 900.
    reset({}, 899);
    // A known older text makes sure that the later comparison can't pass on what an earlier row
    // left behind.
    QGuiApplication::clipboard()->setText(u"önceki"_s);

    click(findItem(gateScreen(), cell));
    QQuickItem* toast = findItem(root(), u"toastText"_s);
    QTRY_COMPARE(toast->property("text").toString(), message);
    QCOMPARE(QGuiApplication::clipboard()->text(), code ? state()->deviceCode() : state()->deviceKey());
    QQuickItem* box = findItem(root(), u"toast"_s);
    QVERIFY(box->isVisible());
    // Shown for 4 seconds, not for the 2 of a plain confirmation.
    const QObject* timer = findItem(root(), u"toastHost"_s)->findChild<QObject*>(u"toastTimer"_s);
    QVERIFY(timer);
    QCOMPARE(timer->property("interval").toInt(), 4000);
    QVERIFY(timer->property("running").toBool());
    // The default wait of 5 seconds would leave one second of slack after the timer's four, so it
    // is widened to 6.
    QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 6000);
}

void TestPlaylistsScreen::firstRunAddsThroughTheForm_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("withKeys");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedUsername");
    QTest::addColumn<int>("channels");

    const QString lists = m_lists.baseUrl();
    const QString listsHost = lists.mid(7);
    const QString xtream = m_xtream.url(u"/x"_s);
    // Spaces around the name and the address must be gone in the stored values. The list a.m3u
    // gives the 3 channels.
    QTest::addRow("m3u with a scheme")
        << u"m3u"_s << u"  Ev listesi "_s << u"  "_s + lists + u"/a.m3u "_s << QString() << QString() << false
        << u"Ev listesi"_s << QString() << 3;
    QTest::addRow("m3u without a scheme") << u"m3u"_s << u"Spor"_s << listsHost + u"/b.m3u"_s << QString()
                                          << QString() << false << u"Spor"_s << QString() << 2;
    // An empty name becomes "Listem", and the user name is trimmed, but the password keeps its
    // leading spaces because they may be part of it.
    QTest::addRow("xtream by keys, no name") << u"xtream"_s << QString() << xtream.mid(7) << u" user9 "_s
                                             << u"  gizli şifre"_s << true << u"Listem"_s << u"user9"_s << 2;
}

void TestPlaylistsScreen::firstRunAddsThroughTheForm()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, withKeys);
    QFETCH(QString, storedName);
    QFETCH(QString, storedUsername);
    QFETCH(int, channels);
    reset({}, 899);

    QQuickItem* form = findItem(gateScreen(), u"addPlaylistForm"_s);
    QVERIFY(form);
    QCOMPARE(findItem(form, u"formTitle"_s)->property("text").toString(), u"Yeni playlist"_s);
    QCOMPARE(kindOf(form), u"xtream"_s);
    QCOMPARE(findItem(form, u"formSubmit"_s)->property("text").toString(), u"Ekle ve yükle"_s);
    // A fresh form starts as Xtream, so just the M3U rows have to switch.
    if (type == u"m3u")
        chooseType(form, type);
    const bool xtream = type == u"xtream";
    QCOMPARE(findItem(form, u"formUsername"_s)->isVisible(), xtream);
    QCOMPARE(findItem(form, u"formPassword"_s)->isVisible(), xtream);

    if (withKeys) {
        // Enter moves from field to field; Enter in the password submits.
        typeInto(form, u"formName"_s, name);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY(input(form, u"formAddress"_s)->hasActiveFocus());
        // No click from here on: typeText() goes to whatever has focus, so every wait for the next
        // field must come before its text.
        typeText(m_view.get(), address);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY(input(form, u"formUsername"_s)->hasActiveFocus());
        typeText(m_view.get(), username);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY(input(form, u"formPassword"_s)->hasActiveFocus());
        typeText(m_view.get(), password);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
    } else {
        typeInto(form, u"formName"_s, name);
        typeInto(form, u"formAddress"_s, address);
        if (xtream) {
            typeInto(form, u"formUsername"_s, username);
            typeInto(form, u"formPassword"_s, password);
        }
        click(findItem(form, u"formSubmit"_s));
    }

    // The gate leaves the first-run screen once the new playlist is loaded.
    QTRY_COMPARE(gateScreen()->objectName(), u"liveScreen"_s);
    const QJsonObject sent = bodyOf(m_companion.last(u"POST /playlists"_s));
    QCOMPARE(sent.value(u"name"_s).toString(), storedName);
    QCOMPARE(sent.value(u"type"_s).toString(), type);
    const QString typedAddress = address.trimmed();
    QCOMPARE(sent.value(u"url"_s).toString(),
        typedAddress.startsWith(u"http://"_s) ? typedAddress : u"http://"_s + typedAddress);
    if (xtream) {
        QCOMPARE(sent.value(u"username"_s).toString(), storedUsername);
        QCOMPARE(sent.value(u"password"_s).toString(), password);
    } else {
        // Accepts both a missing key and a JSON null, since neither is a string.
        QVERIFY2(!sent.value(u"username"_s).isString() && !sent.value(u"password"_s).isString(),
            "an M3U playlist carries neither user name nor password");
    }
    QCOMPARE(state()->playlists().size(), 1);
    QCOMPARE(state()->activeName(), storedName);
    QTRY_COMPARE(state()->channelCount(), channels);
}

void TestPlaylistsScreen::formKeepsTextsAcrossTypes()
{
    reset({}, 899);
    QQuickItem* form = findItem(gateScreen(), u"addPlaylistForm"_s);
    typeInto(form, u"formAddress"_s, u"sunucu.example:8080"_s);
    typeInto(form, u"formUsername"_s, u"ali"_s);
    typeInto(form, u"formPassword"_s, u"sır"_s);
    // Both kinds share one address field: switching changes its label and placeholder but not its
    // text. The user name and password fields are hidden, not cleared, so their texts are back
    // when the type is.
    QCOMPARE(findItem(form, u"formAddress"_s)->property("labelText").toString(), u"Sunucu adresi"_s);

    chooseType(form, u"m3u"_s);
    QVERIFY(!findItem(form, u"formUsername"_s)->isVisible());
    QVERIFY(!findItem(form, u"formPassword"_s)->isVisible());
    QCOMPARE(findItem(form, u"formAddress"_s)->property("labelText").toString(), u"M3U adresi"_s);
    QCOMPARE(findItem(form, u"formAddress"_s)->property("placeholderText").toString(),
        u"http://.../get.php?..."_s);
    QCOMPARE(fieldText(form, u"formAddress"_s), u"sunucu.example:8080"_s);

    chooseType(form, u"xtream"_s);
    QCOMPARE(fieldText(form, u"formUsername"_s), u"ali"_s);
    QCOMPARE(fieldText(form, u"formPassword"_s), u"sır"_s);
    QCOMPARE(input(form, u"formPassword"_s)->property("echoMode").toInt(), 2); // TextInput.Password
}

// ---- Failures of the form ---------------------------------------------------

void TestPlaylistsScreen::formProblems_data()
{
    // The rows cover three outcomes: refused by the service, saved but not loaded, and not sent at
    // all, which is the row with an empty address. An empty error makes the case compare just the
    // message's beginning.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("screenshot");

    const QString lists = m_lists.baseUrl();
    QTest::addRow("service refuses with 422")
        << u"m3u"_s << lists + u"/b.m3u"_s << true << false << u"Adres geçerli bir bağlantı olmalı."_s
        << u"playlists_form_error.png"_s;
    QTest::addRow("no live channel") << u"m3u"_s << lists + u"/empty.m3u"_s << false << true
                                     << savedNotLoaded + noLiveChannels + secondLine << QString();
    // The outer spaces are trimmed while the one inside the host stays. The service stores the
    // address all the same, and loading it then fails.
    QTest::addRow("address with spaces") << u"m3u"_s << u"  http://liste sunucusu/tv.m3u "_s << false << true
                                         << QString() << u"playlists_form_saved_not_loaded.png"_s;
    QTest::addRow("required fields") << u"xtream"_s << QString() << false << false << QString() << QString();
}

void TestPlaylistsScreen::formProblems()
{
    QFETCH(QString, type);
    QFETCH(QString, address);
    QFETCH(bool, refused);
    QFETCH(bool, saved);
    QFETCH(QString, error);
    QFETCH(QString, screenshot);
    const qint64 first = nextId();
    // One playlist that works is there beforehand, so that a refusal can be seen to leave the list
    // and the active choice as they were.
    reset({ m3uPlaylist(first, u"Ev"_s, u"/a.m3u"_s) });
    openPlaylistsScreen();
    if (refused) {
        // The answer carries two messages for the address and one for the name. The form is
        // expected to show the first one for the address and not the general message.
        m_companion.override(u"POST /playlists"_s,
            ScriptedResponse::json(422,
                R"({"error":"validation_failed","message":"Girilen bilgiler geçersiz.","errors":{"url":["Adres geçerli bir bağlantı olmalı.","Başka bir şey"],"name":["Ad çok uzun."]}})"));
    }
    // Earlier cases have posted to the same service, so the count is compared as a difference.
    const qsizetype posts = m_companion.count(u"POST /playlists"_s);
    const QString typedName = u"Yeni liste"_s;

    QQuickItem* form = onTop(u"addPlaylistForm"_s);
    if (type == u"m3u")
        chooseType(form, type);
    if (!address.isEmpty()) {
        typeInto(form, u"formName"_s, typedName);
        typeInto(form, u"formAddress"_s, address);
    }
    click(findItem(form, u"formSubmit"_s));

    QQuickItem* message = findItem(form, u"formError"_s);
    if (address.isEmpty()) {
        // Nothing typed: every required field says so and nothing is sent.
        for (const QString& field : { u"formAddress"_s, u"formUsername"_s, u"formPassword"_s })
            QTRY_COMPARE(findItem(findItem(form, field), u"fieldError"_s)->property("text").toString(),
                u"Zorunlu alan"_s);
        // The name is optional, so it alone shows no message.
        QCOMPARE(
            findItem(findItem(form, u"formName"_s), u"fieldError"_s)->property("text").toString(), QString());
        QCOMPARE(m_companion.count(u"POST /playlists"_s), posts);
        QVERIFY(!form->property("busy").toBool());
        // Typing fills the address: its message goes.
        typeInto(form, u"formAddress"_s, u"x"_s);
        QTRY_COMPARE(findItem(findItem(form, u"formAddress"_s), u"fieldError"_s)->property("text").toString(),
            QString());
        return;
    }

    // Once the form is no longer busy, the request has been answered and any load has ended, so
    // the rest can be compared without waiting.
    QTRY_VERIFY(!form->property("busy").toBool());
    QCOMPARE(m_companion.count(u"POST /playlists"_s), posts + 1);
    if (error.isEmpty())
        QVERIFY2(message->property("text").toString().startsWith(savedNotLoaded),
            qPrintable(message->property("text").toString()));
    else
        QCOMPARE(message->property("text").toString(), error);
    QVERIFY(message->isVisible());
    QCOMPARE(colorOf(message), QColor(u"#F87171"_s));
    // A failure keeps the screen open with its message, where a successful addition would close it
    // and bring the depth to 1.
    QCOMPARE(topPage()->objectName(), u"playlistsScreen"_s);
    QCOMPARE(depth(), 2);

    if (saved) {
        // Stored, active and listed; the form starts anew.
        const QString sentUrl = bodyOf(m_companion.last(u"POST /playlists"_s)).value(u"url"_s).toString();
        // The expected value comes from normalizedAddress() itself, so this pins that the form
        // sends the normalized address, not what normalizing does to it.
        QCOMPARE(sentUrl, PlaylistActions::normalizedAddress(address));
        QCOMPARE(state()->playlists().size(), 2);
        QCOMPARE(state()->activeName(), typedName);
        // A new playlist goes to the end of the list, and tiles are named by id, so the last
        // entry's id finds its tile.
        const qint64 added = state()->playlists().last().id;
        QQuickItem* tile = onTop(u"playlistTile_%1"_s.arg(added));
        QVERIFY(tile);
        QVERIFY(tile->property("active").toBool());
        QCOMPARE(fieldText(form, u"formName"_s), QString());
        QCOMPARE(fieldText(form, u"formAddress"_s), QString());
    } else {
        // Refused: the lists are as they were and the texts stay for correcting.
        QCOMPARE(state()->playlists().size(), 1);
        // Checked in the state and on the service: a refusal must change neither.
        QCOMPARE(state()->activeIdOrZero(), first);
        QCOMPARE(m_companion.playlists().size(), 1);
        QCOMPARE(fieldText(form, u"formAddress"_s), address);
        QCOMPARE(fieldText(form, u"formName"_s), typedName);
    }
    if (!screenshot.isEmpty())
        shoot(screenshot);
}

void TestPlaylistsScreen::longNameStaysOnOneLine()
{
    reset({ m3uPlaylist(nextId(), u"Ev"_s, u"/a.m3u"_s) });
    openPlaylistsScreen();
    QQuickItem* form = onTop(u"addPlaylistForm"_s);
    chooseType(form, u"m3u"_s);
    // The phrase has 12 characters; 834 of them make 10008, cut to 9999, and the Z brings it to
    // exactly 10000. A name shortened anywhere on the way would lose that last letter.
    const QString name = QString(u"Çok uzun ad "_s).repeated(834).left(9999) + u"Z"_s;
    QCOMPARE(name.size(), 10000);
    // Typed as one paste would put it: ten thousand key events say nothing more.
    input(form, u"formName"_s)->setProperty("text", name);
    typeInto(form, u"formAddress"_s, m_lists.baseUrl() + u"/b.m3u"_s);
    click(findItem(form, u"formSubmit"_s));

    // Added and loaded: the screen opened above the home page closes.
    QTRY_COMPARE(depth(), 1);
    QCOMPARE(bodyOf(m_companion.last(u"POST /playlists"_s)).value(u"name"_s).toString(), name);
    QCOMPARE(state()->activeName(), name);
    waitForNavigation();

    openPlaylistsScreen();
    QQuickItem* tile = onTop(u"playlistTile_%1"_s.arg(state()->activeIdOrZero()));
    QVERIFY(tile);
    QQuickItem* title = findItem(tile, u"tileName"_s);
    QVERIFY2(title->property("truncated").toBool(), "the name is cut at the card's end");
    // One line of text keeps the card below 100 high; a wrapped name of this length would make it
    // far taller.
    QVERIFY2(tile->height() < 100, qPrintable(QString::number(tile->height())));
    QVERIFY(tile->width() <= 560);
    QVERIFY(findItem(tile, u"deleteButton"_s)->isVisible());
    QVERIFY2(
        sceneRect(findItem(tile, u"deleteButton"_s)).right() <= m_view->width(), "the buttons stay in view");
}

// ---- Editing ----------------------------------------------------------------

void TestPlaylistsScreen::editPlaylist()
{
    const qint64 home = nextId();
    const qint64 xtream = nextId();
    // The Xtream playlist comes second and so is not active. Editing it must save it without
    // loading anything, which the end of the case checks.
    reset({ m3uPlaylist(home, u"Ev"_s, u"/a.m3u"_s), xtreamPlaylist(xtream, u"Xtream hesabı"_s) });
    QCOMPARE(state()->activeIdOrZero(), home);
    openPlaylistsScreen();
    shoot(u"playlists_screen.png"_s);

    QQuickItem* tile = onTop(u"playlistTile_%1"_s.arg(xtream));
    QVERIFY(tile);
    // The subtitle shows the kind and the bare host, leaving out the port and path of the stored
    // address.
    QCOMPARE(findItem(tile, u"tileSubtitle"_s)->property("text").toString(), u"Xtream · 127.0.0.1"_s);
    QCOMPARE(findItem(onTop(u"playlistTile_%1"_s.arg(home)), u"tileSubtitle"_s)->property("text").toString(),
        u"M3U · 127.0.0.1"_s);
    click(findItem(tile, u"editButton"_s));
    QTRY_COMPARE(depth(), 3);
    waitForNavigation();
    QCOMPARE(topPage()->objectName(), u"editPlaylistScreen"_s);
    QVERIFY(findText(topPage(), u"Playlisti düzenle"_s));

    QQuickItem* form = onTop(u"addPlaylistForm"_s);
    QCOMPARE(findItem(form, u"formTitle"_s)->property("text").toString(), u"Xtream hesabı"_s);
    QCOMPARE(kindOf(form), u"xtream"_s);
    // The form opens filled with the stored values, password included, so saving without touching
    // a field sends it back unchanged.
    QCOMPARE(fieldText(form, u"formAddress"_s), m_xtream.url(u"/x"_s));
    QCOMPARE(fieldText(form, u"formUsername"_s), u"user9"_s);
    QCOMPARE(fieldText(form, u"formPassword"_s), u"  gizli şifre"_s);
    QCOMPARE(findItem(form, u"formSubmit"_s)->property("text").toString(), u"Kaydet ve yükle"_s);

    // An emptied name keeps the current one; the rest is as typed.
    typeInto(form, u"formName"_s, u"  "_s);
    typeInto(form, u"formUsername"_s, u" user10 "_s);
    // This counter goes up by one with each load. Reading it before the click makes an unwanted
    // load visible afterwards, even one that ends with the same channels.
    const quint64 loads = state()->loadGeneration();
    click(findItem(form, u"formSubmit"_s));

    QTRY_COMPARE(depth(), 2);
    const QJsonObject sent = bodyOf(m_companion.last(u"PUT /playlists/%1"_s.arg(xtream)));
    QCOMPARE(sent.value(u"name"_s).toString(), u"Xtream hesabı"_s);
    QCOMPARE(sent.value(u"username"_s).toString(), u"user10"_s);
    QCOMPARE(sent.value(u"password"_s).toString(), u"  gizli şifre"_s);
    QCOMPARE(sent.value(u"type"_s).toString(), u"xtream"_s);
    // Both ends of the search range come from separate calls, which works as long as they refer to
    // the same list. The dereference below has to stay after the check against the end.
    const auto stored = std::find_if(state()->playlists().cbegin(), state()->playlists().cend(),
        [xtream](const PlaylistSource& source) { return source.id == xtream; });
    QVERIFY(stored != state()->playlists().cend());
    QCOMPARE(stored->username.value_or(QString()), u"user10"_s);
    QCOMPARE(state()->loadGeneration(), loads);
    QCOMPARE(state()->activeIdOrZero(), home);
}

void TestPlaylistsScreen::editActivePlaylistThatFailsToLoad()
{
    const qint64 home = nextId();
    // A single playlist is the active one, so saving it also loads it, unlike in editPlaylist().
    reset({ m3uPlaylist(home, u"Ev"_s, u"/a.m3u"_s) });
    openPlaylistsScreen();
    click(findItem(onTop(u"playlistTile_%1"_s.arg(home)), u"editButton"_s));
    QTRY_COMPARE(depth(), 3);
    waitForNavigation();
    QQuickItem* form = onTop(u"addPlaylistForm"_s);
    QCOMPARE(kindOf(form), u"m3u"_s);
    typeInto(form, u"formAddress"_s, m_lists.baseUrl() + u"/empty.m3u"_s);
    click(findItem(form, u"formSubmit"_s));

    QTRY_VERIFY(!form->property("busy").toBool());
    // Saving has succeeded and loading has not, so the edit screen stays open with the reason. The
    // stored address is already the new one, as the last comparison shows.
    QCOMPARE(findItem(form, u"formError"_s)->property("text").toString(),
        u"Kaydedildi ancak liste yüklenemedi: "_s + noLiveChannels);
    QCOMPARE(topPage()->objectName(), u"editPlaylistScreen"_s);
    QCOMPARE(state()->playlists().first().url, m_lists.baseUrl() + u"/empty.m3u"_s);
}

// The list below the edit screen is rebuilt (another playlist went); the
// edit screen goes on working.
void TestPlaylistsScreen::editScreenOutlivesTheList()
{
    // The edited playlist is the third and the deleted one the second, so the edited tile's
    // position in the list changes while its edit screen is open.
    const qint64 a = nextId();
    const qint64 b = nextId();
    const qint64 c = nextId();
    reset({ m3uPlaylist(a, u"Birinci"_s, u"/a.m3u"_s), m3uPlaylist(b, u"İkinci"_s, u"/b.m3u"_s),
        m3uPlaylist(c, u"Üçüncü"_s, u"/b.m3u"_s) });
    openPlaylistsScreen();
    click(findItem(onTop(u"playlistTile_%1"_s.arg(c)), u"editButton"_s));
    QTRY_COMPARE(depth(), 3);
    waitForNavigation();
    for (const PlaylistSource& source : state()->playlists())
        if (source.id == b)
            awaitTask(state()->deletePlaylist(source));

    // The form is looked up after the deletion, to work with what the page holds at that point.
    QQuickItem* form = onTop(u"addPlaylistForm"_s);
    typeInto(form, u"formName"_s, u"Yeni ad"_s);
    click(findItem(form, u"formSubmit"_s));
    QTRY_COMPARE(depth(), 2);
    QCOMPARE(
        bodyOf(m_companion.last(u"PUT /playlists/%1"_s.arg(c))).value(u"name"_s).toString(), u"Yeni ad"_s);
    // Finds the tile again by its id, since the list it belongs to was rebuilt meanwhile. The wait
    // allows for the new name reaching it.
    QTRY_COMPARE(findItem(onTop(u"playlistTile_%1"_s.arg(c)), u"tileName"_s)->property("text").toString(),
        u"Yeni ad"_s);
}

// ---- Deleting and selecting -------------------------------------------------

void TestPlaylistsScreen::deleteFromTheScreen_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addRow("Sil") << true;
    QTest::addRow("Vazgeç") << false;
}

void TestPlaylistsScreen::deleteFromTheScreen()
{
    QFETCH(bool, confirm);
    const qint64 a = nextId();
    const qint64 b = nextId();
    const qint64 c = nextId();
    reset({ m3uPlaylist(a, u"Birinci"_s, u"/a.m3u"_s), m3uPlaylist(b, u"İkinci"_s, u"/b.m3u"_s),
        m3uPlaylist(c, u"Üçüncü"_s, u"/a.m3u"_s) });
    // The playlist to be deleted is the active one, so the deletion also has to choose a
    // successor.
    QCOMPARE(state()->activeIdOrZero(), a);
    openPlaylistsScreen();

    QQuickItem* tile = onTop(u"playlistTile_%1"_s.arg(a));
    // The active tile is marked by the colour of its border.
    QCOMPARE(
        colorOf(findItem(tile, u"tileBackground"_s)->property("border").value<QObject*>()), QColor(accent));
    click(findItem(tile, u"deleteButton"_s));
    QQuickItem* title = nullptr;
    // The dialog is drawn above the pages and is not part of them, so the search starts at the
    // window's content item. The inner parentheses mark the assignment as intended: the wait keeps
    // the item it found in title.
    QTRY_VERIFY((title = findText(m_view->contentItem(), u"Playlist silinsin mi?"_s)));
    // The name and the button texts are searched within the dialog, because the tile behind it
    // shows the same name.
    QQuickItem* dialog = title->parentItem();
    QVERIFY(findText(dialog, u"Birinci"_s));
    click(findText(dialog, confirm ? u"Sil"_s : u"Vazgeç"_s));

    if (!confirm) {
        QTRY_VERIFY(!findText(m_view->contentItem(), u"Playlist silinsin mi?"_s));
        QCOMPARE(state()->playlists().size(), 3);
        // The id is unique to this row, so zero really means that cancelling sent nothing.
        QCOMPARE(m_companion.count(u"DELETE /playlists/%1"_s.arg(a)), 0);
        return;
    }
    // The screen stays and marks the playlist that became active.
    QTRY_COMPARE(state()->playlists().size(), 2);
    QTRY_COMPARE(state()->activeIdOrZero(), b);
    QTRY_VERIFY(!onTop(u"playlistTile_%1"_s.arg(a)));
    QCOMPARE(topPage()->objectName(), u"playlistsScreen"_s);
    // The old tile pointer isn't used any more, as its tile is gone; the successor's is fetched by
    // id.
    QQuickItem* next = onTop(u"playlistTile_%1"_s.arg(b));
    QTRY_VERIFY(next->property("active").toBool());
    QCOMPARE(
        colorOf(findItem(next, u"tileBackground"_s)->property("border").value<QObject*>()), QColor(accent));
    QVERIFY(!onTop(u"playlistTile_%1"_s.arg(c))->property("active").toBool());
}

void TestPlaylistsScreen::deleteFailureShowsAMessage()
{
    const qint64 a = nextId();
    reset({ m3uPlaylist(a, u"Ev"_s, u"/a.m3u"_s) });
    openPlaylistsScreen();
    // The override names this playlist's id, so other requests still get the service's normal
    // answers.
    m_companion.override(u"DELETE /playlists/%1"_s.arg(a),
        ScriptedResponse::json(500, R"({"error":"server","message":"Sunucuda bir sorun oluştu"})"));
    click(findItem(onTop(u"playlistTile_%1"_s.arg(a)), u"deleteButton"_s));
    QQuickItem* title = nullptr;
    QTRY_VERIFY((title = findText(m_view->contentItem(), u"Playlist silinsin mi?"_s)));
    click(findText(title->parentItem(), u"Sil"_s));

    QTRY_COMPARE(
        findItem(root(), u"toastText"_s)->property("text").toString(), u"Sunucuda bir sorun oluştu"_s);
    // The playlist leaves the state's list just when the service agrees to the deletion, so here
    // it and its tile must both remain.
    QCOMPARE(state()->playlists().size(), 1);
    QVERIFY(onTop(u"playlistTile_%1"_s.arg(a)));
}

// A playlist name and a service message with markup in them are shown as
// they are, on the tile, in the delete dialog and in the toast.
void TestPlaylistsScreen::namesAndMessagesStayText()
{
    const qint64 a = nextId();
    reset({ m3uPlaylist(a, markupText, u"/a.m3u"_s) });
    openPlaylistsScreen();
    QQuickItem* tile = onTop(u"playlistTile_%1"_s.arg(a));
    verifyShownLiterally(findItem(tile, u"tileName"_s), markupText);

    // The body is built as a JSON object, so characters of markupText that need escaping can't
    // break it.
    m_companion.override(u"DELETE /playlists/%1"_s.arg(a),
        ScriptedResponse::json(
            500, jsonBytes(QJsonObject { { u"error"_s, u"server"_s }, { u"message"_s, markupText } })));
    click(findItem(tile, u"deleteButton"_s));
    QQuickItem* title = nullptr;
    QTRY_VERIFY((title = findText(m_view->contentItem(), u"Playlist silinsin mi?"_s)));
    verifyShownLiterally(findText(title->parentItem(), markupText), markupText);
    click(findText(title->parentItem(), u"Sil"_s));
    QQuickItem* toast = findItem(root(), u"toastText"_s);
    QTRY_COMPARE(toast->property("text").toString(), markupText);
    verifyShownLiterally(toast, markupText);
}

void TestPlaylistsScreen::deleteLastLeavesTheScreenOnTop()
{
    const qint64 a = nextId();
    reset({ m3uPlaylist(a, u"Tek liste"_s, u"/a.m3u"_s) });
    openPlaylistsScreen();
    QVERIFY2(!onTop(u"remotePlaylistWatcher"_s), "the screen opened above another never polls");
    click(findItem(onTop(u"playlistTile_%1"_s.arg(a)), u"deleteButton"_s));
    QQuickItem* title = nullptr;
    QTRY_VERIFY((title = findText(m_view->contentItem(), u"Playlist silinsin mi?"_s)));
    click(findText(title->parentItem(), u"Sil"_s));

    // With no playlist left, the gate at the bottom swaps to the first-run screen while this one
    // stays open above it. The depth is therefore still 2, and the back button has to work over
    // the changed page.
    QTRY_COMPARE(state()->phase(), AppState::Phase::NeedsPlaylist);
    QTRY_COMPARE(gateScreen()->objectName(), u"firstRunScreen"_s);
    QTRY_VERIFY(!findText(m_view->contentItem(), u"Playlist silinsin mi?"_s));
    QCOMPARE(depth(), 2);
    QCOMPARE(topPage()->objectName(), u"playlistsScreen"_s);

    QQuickItem* back = findItem(topPage(), u"backButton"_s);
    click(back);
    QTRY_COMPARE(depth(), 1);
}

void TestPlaylistsScreen::selectingClosesTheScreen_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("withKeys");
    QTest::addRow("another, by click") << true << false;
    QTest::addRow("another, by Tab and Enter") << true << true;
    QTest::addRow("the active one reloads") << false << false;
}

void TestPlaylistsScreen::selectingClosesTheScreen()
{
    QFETCH(bool, second);
    QFETCH(bool, withKeys);
    const qint64 a = nextId();
    const qint64 b = nextId();
    reset({ m3uPlaylist(a, u"Ev"_s, u"/a.m3u"_s), m3uPlaylist(b, u"Spor"_s, u"/b.m3u"_s) });
    QCOMPARE(state()->channelCount(), 3);
    openPlaylistsScreen();
    // Taken after the boot, so that exactly one more load can be asked for, also in the row that
    // selects the playlist already active.
    const quint64 loads = state()->loadGeneration();
    QQuickItem* tile = onTop(u"playlistTile_%1"_s.arg(second ? b : a));
    if (withKeys) {
        // Other windows may share the display when tests run side by side;
        // key events reach this one whether it is active or not.
        m_view->requestActivate();
        (void)QTest::qWaitForWindowActive(m_view.get(), 1000);
        // At most 12 presses, so a tile missing from the tab order fails the check below instead
        // of looping forever.
        for (int i = 0; i < 12 && !tile->hasActiveFocus(); ++i)
            QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QVERIFY2(tile->hasActiveFocus(), "the tile is reached by Tab");
        // Focus alone could come from a click; this property tells that it came from the keyboard.
        QVERIFY(tile->property("keyboardFocus").toBool());
        QTest::keyClick(m_view.get(), Qt::Key_Return);
    } else {
        click(tile);
    }

    QTRY_COMPARE(depth(), 1);
    QCOMPARE(state()->loadGeneration(), loads + 1);
    QCOMPARE(state()->activeIdOrZero(), second ? b : a);
    QCOMPARE(state()->channelCount(), second ? 2 : 3);
    // The search field's hint carries the channel count, which shows that the page itself has
    // taken over the new list: 2 for b.m3u and 3 for a.m3u.
    QCOMPARE(findItem(gateScreen(), u"searchField"_s)->property("placeholderText").toString(),
        second ? u"2 kanalda ara"_s : u"3 kanalda ara"_s);
}

// A second press while the first addition runs sends nothing more.
void TestPlaylistsScreen::busyFormSendsOnce()
{
    reset({ m3uPlaylist(nextId(), u"Ev"_s, u"/a.m3u"_s) });
    openPlaylistsScreen();
    const qint64 added = nextId();
    // The scripted answer takes the place of the service's own handling, so the service doesn't
    // store the playlist. That is why it is added by hand at the end, before the next reset()
    // tries to delete it.
    ScriptedResponse slow = ScriptedResponse::json(
        201, jsonBytes(QJsonObject { { u"data"_s, m3uPlaylist(added, u"Yavaş"_s, u"/b.m3u"_s) } }));
    // Holds the answer back long enough for the second click, the Enter key and the look at the
    // progress circle to happen while the first request is still open.
    slow.headerDelay = 600ms;
    m_companion.override(u"POST /playlists"_s, slow);
    const qsizetype posts = m_companion.count(u"POST /playlists"_s);

    QQuickItem* form = onTop(u"addPlaylistForm"_s);
    chooseType(form, u"m3u"_s);
    typeInto(form, u"formAddress"_s, m_lists.baseUrl() + u"/b.m3u"_s);
    QQuickItem* submit = findItem(form, u"formSubmit"_s);
    click(submit);
    QTRY_VERIFY(submit->property("busy").toBool());
    // Pressed again by mouse and then by keyboard, as each could get past the busy state in its
    // own way.
    click(submit);
    submit->forceActiveFocus();
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QVERIFY2(findItem(submit, u"busyIndicator"_s)->isVisible(), "the busy button shows its progress circle");

    QTRY_COMPARE(depth(), 1);
    // Compared after the screen has closed, when a second request would have been counted too.
    QCOMPARE(m_companion.count(u"POST /playlists"_s), posts + 1);
    QCOMPARE(state()->activeIdOrZero(), added);
    // What the scripted answer stood for.
    m_companion.addPlaylist(m3uPlaylist(added, u"Yavaş"_s, u"/b.m3u"_s));
}

void TestPlaylistsScreen::offlineBootShowsThePill()
{
    // This boot reaches the service and so gives the state the playlist that the offline boot
    // below falls back on.
    reset({ m3uPlaylist(nextId(), u"Ev"_s, u"/a.m3u"_s) });
    openPlaylistsScreen();
    QVERIFY(!onTop(u"offlinePill"_s)->isVisible());
    m_companion.setUnreachable(true);
    awaitTask(state()->runBoot());
    // The service is reachable again at once, but the state stays offline until the next boot, so
    // the pill can still be checked.
    m_companion.setUnreachable(false);
    QVERIFY(state()->offline());
    QCOMPARE(state()->phase(), AppState::Phase::Ready);

    QQuickItem* pill = onTop(u"offlinePill"_s);
    QTRY_VERIFY(pill->isVisible());
    QCOMPARE(pill->property("text").toString(), u"Çevrimdışı"_s);
    // m_lastId is the id that nextId() gave out for the playlist above.
    QVERIFY(onTop(u"playlistTile_%1"_s.arg(m_lastId)));
    awaitTask(state()->runBoot());
    QTRY_VERIFY(!pill->isVisible());
}

void TestPlaylistsScreen::firstRunPicksUpAPlaylistFromThePanel()
{
    reset({}, 1280);
    QCOMPARE(gateScreen()->objectName(), u"firstRunScreen"_s);
    // Counted before the playlist appears, so that the poll which finds it is the one extra
    // request expected below.
    const qsizetype polls = m_companion.count(u"GET /playlists"_s);
    m_companion.addPlaylist(m3uPlaylist(nextId(), u"Panelden"_s, u"/b.m3u"_s));

    // One poll every 5 seconds: the next one brings the playlist.
    QTRY_COMPARE_WITH_TIMEOUT(gateScreen()->objectName(), u"liveScreen"_s, 7000);
    // One more request exactly: no poll was doubled, and loading the found playlist did not ask
    // for the list again.
    QCOMPARE(m_companion.count(u"GET /playlists"_s), polls + 1);
    QCOMPARE(state()->activeName(), u"Panelden"_s);
    QTRY_COMPARE(state()->channelCount(), 2);
}

// ---- Connection test --------------------------------------------------------

void TestPlaylistsScreen::connectionTestRow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("colour");
    // The result text is start, the measured time, end and the clock time, for example
    // "Ulaşılabilir · 312 ms (hızlı) · 14:05". The time varies, so the parts around it are
    // compared separately.
    QTest::addRow("reachable") << u"/probe-ok.m3u"_s << u"Ulaşılabilir · "_s << u" ms (hızlı) · "_s
                               << u"#6EE7B7"_s;
    // A refusal shows no duration. The empty end also tells the case to expect the failure icon.
    QTest::addRow("refused") << u"/probe-403.m3u"_s << u"Sağlayıcı erişime izin vermiyor (403) · "_s
                             << QString() << u"#F87171"_s;
}

void TestPlaylistsScreen::connectionTestRow()
{
    QFETCH(QString, path);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, colour);
    const QByteArray list = m3u({ u"Trt 1"_s });
    // The list is captured by value because the handler is kept by the server and runs after this
    // function's locals are gone.
    m_lists.setHandler([list](const RecordedRequest& request) -> ScriptedResponse {
        // The connection test is told apart by its User-Agent. Loading the playlist gets the list
        // at once even on the 403 path, so reset() can reach the ready state before the test is
        // tried.
        if (request.header("User-Agent") != "Orvia/1.0.6")
            return { .body = list };
        // Slow enough to see the row while it runs.
        if (request.path.contains("403"))
            return { .status = 403, .headerDelay = 300ms };
        return { .body = list, .headerDelay = 300ms };
    });
    reset({ m3uPlaylist(nextId(), u"Test"_s, path) });
    // The row on a page of its own, as the settings screen will hold it.
    orvia::testing::pushPage(navigation(),
        u"Qt.createQmlObject('import QtQuick; import Orvia; Rectangle { color: \"#0B0B0F\"; "
        "ConnectionTestTile { objectName: \"connectionTestTile\"; width: 600 } }', navigation)"_s,
        2);

    QQuickItem* row = onTop(u"connectionTestTile"_s);
    QVERIFY(row);
    QVERIFY(row->isVisible());
    QQuickItem* subtitle = findItem(row, u"rowSubtitle"_s);
    const QString idle = u"Sağlayıcıya ulaşılıyor mu, ne kadar hızlı yanıt veriyor?"_s;
    QCOMPARE(subtitle->property("text").toString(), idle);
    QVERIFY(findItem(row, u"testIdleIcon"_s));

    // Taken after the boot has fetched the list, so the difference counts the connection test's
    // requests alone.
    const qsizetype before = m_lists.requestCount();
    click(row);
    // The 300 ms delay keeps this state on screen long enough to be seen. The subtitle keeps its
    // idle text until there is a result.
    QTRY_VERIFY(findItem(row, u"testRunningIcon"_s));
    QCOMPARE(subtitle->property("text").toString(), idle);
    // A second tap while it runs starts nothing.
    click(row);

    QTRY_VERIFY(!row->property("running").toBool());
    // Two clicks were made, so a single request shows that the second one was ignored.
    QCOMPARE(m_lists.requestCount(), before + 1);
    const QString text = subtitle->property("text").toString();
    QVERIFY2(text.startsWith(start), qPrintable(text));
    if (!end.isEmpty())
        QVERIFY2(text.contains(end), qPrintable(text));
    const QString time = QTime::currentTime().toString(u"HH:mm"_s);
    // The minute may turn between the row writing its time and this check reading the clock. If
    // the row says 14:05 and it is now 14:06, the time 60 seconds back still matches.
    QVERIFY2(text.endsWith(time) || text.endsWith(QTime::currentTime().addSecs(-60).toString(u"HH:mm"_s)),
        qPrintable(text));
    QCOMPARE(colorOf(subtitle), QColor(colour));
    QVERIFY(findItem(row, end.isEmpty() ? u"testFailedIcon"_s : u"testOkIcon"_s));
    // The row's tag goes into the file name, so the two pictures don't overwrite each other.
    shoot(u"playlists_connection_test_%1.png"_s.arg(
        QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
}

// The class declares Q_OBJECT in a source file, so the moc output has to be included below, after
// the full class definition.
ORVIA_WINDOW_TEST_MAIN(TestPlaylistsScreen)

#include "test_playlists_screen.moc"
