#include "provider_process.h"
#include "quick_support.h"
#include "services/mpv_player.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/playback.h"
#include "state_fixtures.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QtQuickTest/quicktest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace orvia;
using namespace orvia::testing;
using namespace state_test;

namespace {

// The provider makes its media with ffmpeg before it listens (seconds).
constexpr int ProviderStartLimitMs = 120'000;
constexpr int PlayTimeout = 20'000;

// Pixels of the area that are clearly not black.
int litPixels(const QImage& image, const QRect& area)
{
    return countMatching(
        image, area, [](QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 120; });
}

} // namespace

// The live screen of the whole application at 1920×1080 (the wide layout),
// used with the keyboard alone and playing orvia-provider's Xtream account
// demo/demo through the real libmpv: the order of Tab, the arrows in the
// channel list and the category pane, what Enter does on each control, the
// focus ring in keyboard mode, and what the provider's guide, dead channel
// and categories show. The cases run in this order and go on from where the
// one before left the screen (the channel playing, the recent channels).
class TestLiveScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void enterPlaysThenOpensThePlayer();
    void tabWalksEveryControl();
    void arrowsMoveWithinTheListAndThePane();
    void enterActivates_data();
    void enterActivates();
    void ringShowsForKeysOnly();
    void searchWithTheKeyboard();
    void guideOfThePlayingChannel();
    void deadChannelShowsTheMessage();
    void paneNarrowsTheList();
    void clearRecentsWithTheKeyboard();
    void narrowerLayouts_data();
    void narrowerLayouts();

private:
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    Playback* playback() const { return Playback::create(nullptr, nullptr); }
    QQuickItem* navigation() const { return findItem(m_view->rootObject(), u"navigation"_s); }
    int depth() const { return navigation()->property("depth").toInt(); }
    QQuickItem* topPage() const { return navigation()->property("currentItem").value<QQuickItem*>(); }
    QQuickItem* live() const { return findItem(m_view->rootObject(), u"liveScreen"_s); }
    QQuickItem* tile(const QString& channelId) const
    {
        return findVisible(findVisible(live(), u"channelList"_s), u"channelTile_"_s + channelId);
    }
    // The objectName of the nearest named item around the focus.
    QString focusName() const;
    // What a screen reader calls the focused item.
    QString accessibleName() const;
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Tab (or Shift+Tab) until the focus is on the control of that name.
    void tabTo(const QString& name, bool forward = true);
    // Tab into the channel list, then the arrows to the channel's row.
    void focusChannel(const QString& channelId);
    static bool ringShown(QQuickItem* item);
    void waitForPicture();
    void shoot(const QString& name);

    QTemporaryDir m_providerMedia;
    ProviderProcess m_provider;
    FakeCompanion m_companion;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    std::unique_ptr<QQuickView> m_view;
};

void TestLiveScreen::initTestCase()
{
    QVERIFY(m_providerMedia.isValid());
    QVERIFY2(m_provider.start(
                 { u"--port"_s, u"0"_s, u"--media-dir"_s, m_providerMedia.path() }, ProviderStartLimitMs),
        m_provider.standardError().constData());
    m_companion.setPlaylists(
        { playlistJson(1, u"Demo"_s, m_provider.baseUrl(), u"xtream"_s, u"demo"_s, u"demo"_s) });
    startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle);
    m_view->resize(1920, 1080);
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    playback()->player()->setProperty(u"ao"_s, u"null"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        state()->phase() == AppState::Phase::Ready && state()->channelCount() == 6, 20000);
    QTRY_COMPARE(m_view->width(), 1920);
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QCOMPARE(live()->property("layout").toString(), u"wide"_s);
}

void TestLiveScreen::cleanupTestCase()
{
    m_view.reset();
    m_provider.stop();
}

void TestLiveScreen::init()
{
    // A warning of the QML engine (a failed binding, a type error) fails the case.
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/"_s));
}

void TestLiveScreen::cleanup()
{
    QQmlExpression pop(qmlContext(navigation()), navigation(),
        u"{ while (depth > 1) pop(undefined, StackView.Immediate); }"_s);
    pop.evaluate();
    QTRY_VERIFY(!navigation()->property("busy").toBool());
    state()->selectCategory(u"__all"_s);
}

QString TestLiveScreen::focusName() const
{
    static const QStringList anonymous { u"pickerTileButton"_s, u"focusRingFrame"_s, u"textField"_s,
        u"channelTileButton"_s };
    for (QQuickItem* item = m_view->activeFocusItem(); item; item = item->parentItem())
        if (!item->objectName().isEmpty() && !anonymous.contains(item->objectName()))
            return item->objectName();
    return {};
}

QString TestLiveScreen::accessibleName() const
{
    QQuickItem* item = m_view->activeFocusItem();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    const QString given = face ? face->text(QAccessible::Name) : QString();
    // Without an accessibility client on the bus (none runs here) a control
    // named by its text carries no name in process yet; a client gets the text.
    return given.isEmpty() && item->inherits("QQuickAbstractButton") ? item->property("text").toString()
                                                                     : given;
}

void TestLiveScreen::press(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_view.get(), Qt::Key(key), modifiers);
}

void TestLiveScreen::tabTo(const QString& name, bool forward)
{
    for (int i = 0; i < 40 && focusName() != name; ++i)
        press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCOMPARE(focusName(), name);
}

void TestLiveScreen::focusChannel(const QString& channelId)
{
    const auto inList = [this] { return focusName().startsWith(u"channelTile_"_s); };
    for (int i = 0; i < 40 && !inList(); ++i)
        press(Qt::Key_Tab);
    QVERIFY2(inList(), qPrintable(focusName()));
    const int rows = findVisible(live(), u"channelList"_s)->property("count").toInt();
    for (int i = 0; i < rows; ++i)
        press(Qt::Key_Up);
    const QString name = u"channelTile_"_s + channelId;
    for (int i = 0; i < rows && focusName() != name; ++i)
        press(Qt::Key_Down);
    QCOMPARE(focusName(), name);
}

bool TestLiveScreen::ringShown(QQuickItem* item)
{
    const QQuickItem* frame = item ? findItem(item, u"focusRingFrame"_s) : nullptr;
    return frame && frame->parentItem()->property("focused").toBool();
}

void TestLiveScreen::waitForPicture()
{
    QTRY_VERIFY_WITH_TIMEOUT(playback()->player()->videoWidth() > 0, PlayTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!playback()->buffering(), PlayTimeout);
}

void TestLiveScreen::shoot(const QString& name)
{
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QVERIFY(saveScreenshot(m_view->grabWindow(), name));
}

// From the first screen, with nothing clicked: Tab into the channel list,
// Down to the second channel, Enter plays it in the preview, Enter again
// opens the full-screen player, Escape brings the focus back to the channel.
void TestLiveScreen::enterPlaysThenOpensThePlayer()
{
    QVERIFY(!playback()->hasCurrent());
    CHECKED(tabTo(u"channelTile_x101"_s));
    press(Qt::Key_Down);
    QCOMPARE(focusName(), u"channelTile_x102"_s);
    QTRY_VERIFY(ringShown(tile(u"x102"_s)));

    press(Qt::Key_Return);
    QTRY_COMPARE(playback()->currentId(), u"x102"_s);
    QCOMPARE(state()->lastChannelIdText(), u"x102"_s);
    waitForPicture();
    const QRect preview = sceneRect(findItem(live(), u"previewPlayer"_s));
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(
        litPixels(shot = m_view->grabWindow(), preview.adjusted(60, 60, -60, -60)) > 20000, PlayTimeout);
    QCOMPARE(focusName(), u"channelTile_x102"_s);
    QVERIFY(ringShown(tile(u"x102"_s)));
    QVERIFY(saveScreenshot(shot, u"live_keyboard_channel.png"_s));

    const int before = depth();
    press(Qt::Key_Return);
    QTRY_COMPARE(topPage()->objectName(), u"playerScreen"_s);
    QTRY_VERIFY(!navigation()->property("busy").toBool());
    QCOMPARE(playback()->currentId(), u"x102"_s);

    press(Qt::Key_Escape);
    QTRY_COMPARE(depth(), before);
    QTRY_VERIFY(!navigation()->property("busy").toBool());
    QTRY_COMPARE(focusName(), u"channelTile_x102"_s);
    QTRY_VERIFY(ringShown(tile(u"x102"_s)));
    QCOMPARE(playback()->currentId(), u"x102"_s);
}

// Tab reaches every control once, left to right, top to bottom: the
// playlists button, the category pane, the search field, the list header's
// sort button, the channel list (one stop) and the preview; Shift+Tab walks
// the same stops backwards. Every stop has a name for a screen reader.
void TestLiveScreen::tabWalksEveryControl()
{
    QVERIFY(playback()->hasCurrent());
    CHECKED(tabTo(u"playlistsButton"_s));
    const QStringList expected { u"playlistsButton"_s, u"categorySearch"_s, u"shortcut___all"_s,
        u"shortcut___fav"_s, u"shortcut___recent"_s, u"shortcut___new"_s, u"category_1"_s, u"category_2"_s,
        u"category_3"_s, u"category_4"_s, u"adultSwitch"_s, u"searchField"_s, u"sortButton"_s,
        u"channelTile_x102"_s, u"previewTapTarget"_s };
    QStringList visited;
    QStringList unnamed;
    for (int i = 0; i < 40; ++i) {
        const QString name = focusName();
        if (!visited.isEmpty() && name == visited.first())
            break;
        visited.append(name);
        if (accessibleName().isEmpty())
            unnamed.append(name);
        QVERIFY2(m_view->activeFocusItem()->isVisible(), qPrintable(name));
        press(Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));

    QStringList back;
    for (int i = 0; i < expected.size(); ++i) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        back.prepend(focusName());
    }
    QCOMPARE(back, expected);
}

// Down and Up move the focus along the channel rows and along the pane's
// rows, with the ring on the focused one only; Tab leaves the list at once.
void TestLiveScreen::arrowsMoveWithinTheListAndThePane()
{
    CHECKED(focusChannel(u"x102"_s));
    press(Qt::Key_Up);
    QCOMPARE(focusName(), u"channelTile_x101"_s);
    for (const char* expected : { "x102", "x103", "x104" }) {
        press(Qt::Key_Down);
        QCOMPARE(focusName(), u"channelTile_"_s + QLatin1StringView(expected));
    }
    QTRY_VERIFY(ringShown(tile(u"x104"_s)));
    QVERIFY(!ringShown(tile(u"x103"_s)));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), u"previewTapTarget"_s);
    // Back into the list where it was left.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusName(), u"channelTile_x104"_s);

    CHECKED(tabTo(u"shortcut___all"_s, false));
    press(Qt::Key_Down);
    QCOMPARE(focusName(), u"shortcut___fav"_s);
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Down);
    QCOMPARE(focusName(), u"category_2"_s);
    QTRY_VERIFY(ringShown(findVisible(live(), u"category_2"_s)));
    press(Qt::Key_Up);
    QCOMPARE(focusName(), u"category_1"_s);
}

void TestLiveScreen::enterActivates_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("effect");

    QTest::addRow("playlists button") << u"__all"_s << u"playlistsButton"_s << u"page playlistsScreen"_s;
    QTest::addRow("picker shortcut") << u"__all"_s << u"shortcut___recent"_s << u"category __recent"_s;
    QTest::addRow("picker category") << u"__all"_s << u"category_3"_s << u"category 3"_s;
    QTest::addRow("sort button") << u"__all"_s << u"sortButton"_s << u"toast Sıralama: A-Z"_s;
    QTest::addRow("clear recents") << u"__recent"_s << u"clearRecents"_s << u"dialog clearRecentsDialog"_s;
    QTest::addRow("channel playing") << u"__all"_s << u"channelTile_x102"_s << u"page playerScreen"_s;
    QTest::addRow("preview") << u"__all"_s << u"previewTapTarget"_s << u"page playerScreen"_s;
}

// Enter on each kind of control does what a click does.
void TestLiveScreen::enterActivates()
{
    QFETCH(QString, category);
    QFETCH(QString, control);
    QFETCH(QString, effect);
    state()->selectCategory(category);
    if (control.startsWith(u"channelTile_"_s))
        CHECKED(focusChannel(control.mid(12)));
    else
        CHECKED(tabTo(control));
    press(Qt::Key_Return);

    const QString kind = effect.section(u' ', 0, 0);
    const QString what = effect.section(u' ', 1);
    if (kind == u"page") {
        QTRY_COMPARE(topPage()->objectName(), what);
    } else if (kind == u"category") {
        QTRY_COMPARE(state()->categoryId(), what);
    } else if (kind == u"toast") {
        QTRY_COMPARE(findItem(m_view->rootObject(), u"toastText"_s)->property("text").toString(), what);
        press(Qt::Key_Return);
        QTRY_COMPARE(findItem(m_view->rootObject(), u"toastText"_s)->property("text").toString(),
            u"Sıralama: Liste sırası"_s);
    } else if (kind == u"dialog") {
        QObject* dialog = live()->findChild<QObject*>(what);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The keys go on where the dialog was opened.
        QTRY_COMPARE(focusName(), control);
    } else {
        QFAIL(qPrintable(effect));
    }
}

// The ring follows the keyboard: shown on the focused channel and on the
// search field's border while keys are used, gone after a mouse click.
void TestLiveScreen::ringShowsForKeysOnly()
{
    CHECKED(focusChannel(u"x102"_s));
    QTRY_VERIFY(ringShown(tile(u"x102"_s)));
    clickCentre(tile(u"x103"_s));
    QTRY_COMPARE(playback()->currentId(), u"x103"_s);
    QCOMPARE(focusName(), u"channelTile_x103"_s);
    QTRY_VERIFY(!ringShown(tile(u"x103"_s)));
    QVERIFY(!ringShown(tile(u"x102"_s)));
    // The next key brings it back, on the clicked row.
    press(Qt::Key_Down);
    QCOMPARE(focusName(), u"channelTile_x104"_s);
    QTRY_VERIFY(ringShown(tile(u"x104"_s)));
    // Amber on a row that is not playing (white on the playing one).
    QCOMPARE(findItem(tile(u"x104"_s), u"focusRingBorder"_s)
                 ->property("border")
                 .value<QObject*>()
                 ->property("color")
                 .value<QColor>(),
        QColor(u"#FBBF24"_s));
    CHECKED(shoot(u"live_keyboard_channel_ring.png"_s));

    CHECKED(tabTo(u"searchField"_s, false));
    QVERIFY(findVisible(live(), u"searchResults"_s) || findVisible(live(), u"searchEmpty"_s));
    CHECKED(shoot(u"live_keyboard_search.png"_s));
    // Tab with nothing typed leaves the search for the list header.
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), u"sortButton"_s);
    QVERIFY(findVisible(live(), u"channelList"_s));
}

// With a query typed the search stays open while the focus walks its
// controls: the clear button, "Vazgeç", the category chip, the channels
// found (one stop) and the preview; Enter on the chip shows that category.
void TestLiveScreen::searchWithTheKeyboard()
{
    CHECKED(tabTo(u"searchField"_s));
    typeText(m_view.get(), u"haber"_s);
    QQuickItem* results = findItem(live(), u"searchResults"_s);
    QTRY_COMPARE(results->property("count").toInt(), 1);
    const QStringList expected { u"clearSearch"_s, u"cancelSearch"_s, u"categoryChips"_s,
        u"channelTile_x103"_s, u"previewTapTarget"_s };
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        press(Qt::Key_Tab);
        QTRY_VERIFY(focusName() != u"searchResults");
        visited.append(focusName());
        QVERIFY2(!accessibleName().isEmpty(), qPrintable(focusName()));
    }
    QCOMPARE(visited, expected);
    QVERIFY(results->isVisible());

    CHECKED(tabTo(u"categoryChips"_s, false));
    QCOMPARE(accessibleName(), u"Haber  1"_s);
    press(Qt::Key_Return);
    QTRY_COMPARE(state()->categoryId(), u"2"_s);
    QTRY_VERIFY(!results->isVisible());
    QCOMPARE(findItem(live(), u"searchField"_s)->property("text").toString(), QString());
    // The search is over; the keys go on in the category's channels.
    QTRY_COMPARE(focusName(), u"channelTile_x103"_s);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), u"previewTapTarget"_s);

    // "Vazgeç" by Enter does the same with what the field shows.
    state()->selectCategory(u"__all"_s);
    CHECKED(tabTo(u"searchField"_s, false));
    typeText(m_view.get(), u"orvia"_s);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), u"cancelSearch"_s);
    press(Qt::Key_Return);
    QTRY_VERIFY(!results->isVisible());
    QCOMPARE(findItem(live(), u"searchField"_s)->property("text").toString(), QString());
    QTRY_VERIFY(focusName().startsWith(u"channelTile_"_s));
}

// The panel under the preview shows the provider's short guide for the
// playing channel: the programme on air with its progress and the next two.
void TestLiveScreen::guideOfThePlayingChannel()
{
    CHECKED(focusChannel(u"x101"_s));
    press(Qt::Key_Return);
    QTRY_COMPARE(playback()->currentId(), u"x101"_s);
    QQuickItem* panel = findVisible(findItem(live(), u"playerColumn"_s), u"epgPanel"_s);
    QVERIFY(panel);
    QTRY_COMPARE(findItem(panel, u"epgHeadline"_s)->property("text").toString(), u"Orvia Bir — Yayın 1"_s);
    QCOMPARE(findItem(panel, u"epgChannelLine"_s)->property("text").toString(), u"1 · Orvia Bir"_s);
    QVERIFY(findVisible(panel, u"epgProgressRow"_s));
    // The provider's programmes run half an hour each, from a full or half hour.
    const QTime start
        = QTime::fromString(findItem(panel, u"epgStart"_s)->property("text").toString(), u"HH:mm"_s);
    const QTime end
        = QTime::fromString(findItem(panel, u"epgEnd"_s)->property("text").toString(), u"HH:mm"_s);
    QVERIFY(start.isValid() && end.isValid());
    QCOMPARE(start.minute() % 30, 0);
    QCOMPARE(start.addSecs(30 * 60), end);
    QStringList upcoming;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        if (item->objectName() == u"epgUpcomingTitle")
            upcoming.append(item->property("text").toString());
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(panel);
    QCOMPARE(upcoming, (QStringList { u"Orvia Bir — Yayın 2"_s, u"Orvia Bir — Yayın 3"_s }));
}

// The provider's dead channel: the preview shows "Yayın açılamadı" after the
// grace period, and its retry button is reached with Tab.
void TestLiveScreen::deadChannelShowsTheMessage()
{
    CHECKED(focusChannel(u"x106"_s));
    QElapsedTimer sinceEnter;
    sinceEnter.start();
    press(Qt::Key_Return);
    QTRY_COMPARE(playback()->currentId(), u"x106"_s);
    QQuickItem* preview = findItem(live(), u"previewPlayer"_s);
    QVERIFY(!findVisible(preview, u"previewError"_s));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(preview, u"previewError"_s), PlayTimeout);
    // Not before the grace period is over.
    QVERIFY2(sinceEnter.elapsed() >= 2900, qPrintable(QString::number(sinceEnter.elapsed())));
    QCOMPARE(findItem(preview, u"previewErrorText"_s)->property("text").toString(), u"Yayın açılamadı"_s);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), u"previewTapTarget"_s);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), u"previewRetryButton"_s);
    QCOMPARE(accessibleName(), u"Tekrar dene"_s);
    press(Qt::Key_Return);
    QVERIFY(playback()->error().isEmpty());
}

// Choosing a category in the pane narrows the list to the provider's
// channels of that category.
void TestLiveScreen::paneNarrowsTheList()
{
    QQuickItem* list = findVisible(live(), u"channelList"_s);
    QTRY_COMPARE(list->property("count").toInt(), 6);
    CHECKED(tabTo(u"category_2"_s, false));
    press(Qt::Key_Return);
    QTRY_COMPARE(state()->categoryId(), u"2"_s);
    QTRY_COMPARE(list->property("count").toInt(), 1);
    QVERIFY(tile(u"x103"_s));
    QCOMPARE(findItem(live(), u"listTitle"_s)->property("text").toString(), u"Haber · 1"_s);

    CHECKED(tabTo(u"category_4"_s));
    press(Qt::Key_Return);
    QTRY_COMPARE(list->property("count").toInt(), 2);
    QVERIFY(tile(u"x105"_s));
    QVERIFY(tile(u"x106"_s));
    CHECKED(focusChannel(u"x106"_s));
}

// The confirmation in front of clearing the recent channels is answered with
// the keys: Tab to "Temizle" in the dialog, Enter.
void TestLiveScreen::clearRecentsWithTheKeyboard()
{
    QVERIFY(!state()->live().recentChannelIds().isEmpty());
    state()->selectCategory(u"__recent"_s);
    CHECKED(tabTo(u"clearRecents"_s));
    press(Qt::Key_Return);
    QObject* dialog = live()->findChild<QObject*>(u"clearRecentsDialog"_s);
    QTRY_VERIFY(dialog->property("opened").toBool());
    // The dialog holds the focus; Tab walks its two answers.
    for (int i = 0; i < 4 && focusName() != u"confirmButton"; ++i)
        press(Qt::Key_Tab);
    QCOMPARE(focusName(), u"confirmButton"_s);
    QCOMPARE(accessibleName(), u"Temizle"_s);
    press(Qt::Key_Return);
    QTRY_VERIFY(state()->live().recentChannelIds().isEmpty());
    QTRY_COMPARE(findItem(m_view->rootObject(), u"toastText"_s)->property("text").toString(),
        u"Son izlenenler temizlendi"_s);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // "Temizle" went with the recent channels: the keys go on at the sort
    // button that took its place.
    QVERIFY(findVisible(live(), u"channelListEmpty"_s));
    QTRY_COMPARE(focusName(), u"sortButton"_s);
    QVERIFY(m_view->activeFocusItem()->isVisible());
}

void TestLiveScreen::narrowerLayouts_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("expected");
    const QStringList bar { u"searchField"_s, u"selectionButton"_s, u"quickChip___new"_s, u"quickChip_4"_s,
        u"quickChip_2"_s, u"quickChip_3"_s, u"sortButton"_s, u"channelTile_x101"_s };
    QTest::addRow("medium") << 800
                            << QStringList { u"playlistsButton"_s } + bar
            + QStringList { u"previewTapTarget"_s };
    QTest::addRow("narrow") << 500 << QStringList { u"playlistsButton"_s, u"previewTapTarget"_s } + bar;
}

// The medium and narrow layouts (the tab given less width than the window,
// as in the home shell): Tab follows the column from the header down, and
// the category bar scrolls the focused chip or button into view.
void TestLiveScreen::narrowerLayouts()
{
    QFETCH(int, width);
    QFETCH(QStringList, expected);
    pushPage(navigation(),
        u"Qt.createQmlObject('import QtQuick; import Orvia; Rectangle { color: \"#333333\"; "
        "LiveScreen { objectName: \"sizedLive\"; width: %1; height: parent.height } }', navigation)"_s.arg(
            width),
        2);
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QQuickItem* bar = findVisible(topPage(), u"categoryBar"_s);
    QVERIFY(bar);
    CHECKED(tabTo(u"playlistsButton"_s));
    QStringList visited;
    for (int i = 0; i < 30; ++i) {
        const QString name = focusName();
        if (!visited.isEmpty() && name == visited.first())
            break;
        visited.append(name);
        QVERIFY2(!accessibleName().isEmpty(), qPrintable(name));
        QQuickItem* focused = m_view->activeFocusItem();
        if (bar->isAncestorOf(focused)) {
            QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
            const QRectF shown
                = focused->mapRectToItem(bar, QRectF(0, 0, focused->width(), focused->height()));
            QVERIFY2(shown.left() >= 0 && shown.right() <= bar->width(),
                qPrintable(u"%1 at %2..%3 of %4"_s.arg(name)
                               .arg(shown.left())
                               .arg(shown.right())
                               .arg(bar->width())));
        }
        press(Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
}

ORVIA_WINDOW_TEST_MAIN(TestLiveScreen)

#include "test_live_screen.moc"
