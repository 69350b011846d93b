// The VOD browser screen in a real window against a loopback Xtream server:
// the body for each state of a kind, the debounced search, the shortcut chips
// and the favourites shelf, the poster menu as pop-up and sheet, the category
// sheet and the sort dialog, and screenshots of the grid and the results.

#include "app_main.h"
#include "await_task.h"
#include "manual_clock.h"
#include "quick_support.h"
#include "state/app_state.h"
#include "state/vod_browser_flow.h"
#include "state/vod_state.h"
#include "state_fixtures.h"
#include "state_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace orvia::testing;
using namespace state_test;

namespace {

// Describes a movie or a series alike. Zero in added and an empty rating leave their field out of
// the JSON altogether, which is how the tests get undated and unrated titles.
struct Title {
    qint64 id = 0;
    QString name;
    QString categoryId = u"1"_s;
    qint64 added = 0; // seconds; 0: no date
    QString rating; // empty: unrated
};

// One Xtream account on a loopback server with scripted movies and series.
class BrowserProvider {
public:
    // Read afresh for each request, so a test may change the lists, the status or the delay
    // between two loads.
    QList<Title> movies;
    QList<Title> series;
    // The bar in the second name is deliberate: the screen is expected to show it as "TR ·
    // Komedi".
    QList<std::pair<QString, QString>> movieCategories { { u"1"_s, u"Aksiyon"_s },
        { u"2"_s, u"TR | Komedi"_s } };
    // Applies to the movie list alone; series and categories go on answering 200, so one kind can
    // fail while the other loads.
    int moviesStatus = 200;
    // Holds back the headers of the movie list, which keeps moviesLoading() true long enough to be
    // seen.
    std::chrono::milliseconds moviesDelay { 0 };

    // The handler captures this, so the object must stay at its address; the test holds it in a
    // unique_ptr.
    BrowserProvider()
    {
        m_server.setHandler([this](const RecordedRequest& request) { return answer(request); });
    }
    QString url() const { return m_server.baseUrl(); }

private:
    // Movies and series differ in the names of their id and date fields, and container_extension
    // is sent for movies only. Dates and ratings go out as text, the id as a number.
    static QByteArray items(const QList<Title>& list, bool series)
    {
        QJsonArray array;
        for (const Title& item : list) {
            QJsonObject object { { u"name"_s, item.name }, { u"category_id"_s, item.categoryId } };
            object.insert(series ? u"series_id"_s : u"stream_id"_s, double(item.id));
            if (item.added)
                object.insert(series ? u"last_modified"_s : u"added"_s, QString::number(item.added));
            if (!item.rating.isEmpty())
                object.insert(u"rating"_s, item.rating);
            if (!series)
                object.insert(u"container_extension"_s, u"mp4"_s);
            array.append(object);
        }
        return jsonBytes(array);
    }
    static QByteArray categories(const QList<std::pair<QString, QString>>& list)
    {
        QJsonArray array;
        for (const auto& [id, name] : list)
            array.append(QJsonObject { { u"category_id"_s, id }, { u"category_name"_s, name } });
        return jsonBytes(array);
    }

    // The path is checked first, then the action. A request without an action is the login and
    // gets the account; an action not listed gets an empty list with status 200, so it does not
    // count as a failure.
    ScriptedResponse answer(const RecordedRequest& request)
    {
        if (!request.path.endsWith("/player_api.php"))
            return { .status = 404 };
        const QString action = request.queryItems().queryItemValue(u"action"_s);
        if (action.isEmpty())
            return ScriptedResponse::json(200,
                R"({"user_info":{"auth":1,"status":"Active","exp_date":"4102444800"},"server_info":{}})");
        if (action == u"get_live_categories")
            return ScriptedResponse::json(200, R"([{"category_id":"1","category_name":"Ulusal"}])");
        if (action == u"get_live_streams")
            return ScriptedResponse::json(
                200, R"([{"num":1,"name":"Trt 1","stream_id":1,"category_id":"1"}])");
        if (action == u"get_vod_categories")
            return ScriptedResponse::json(200, categories(movieCategories));
        if (action == u"get_series_categories")
            return ScriptedResponse::json(200, categories({ { u"1"_s, u"Dram"_s } }));
        // With moviesStatus at 500 the body still holds the full list, so the status alone has to
        // make the load fail.
        if (action == u"get_vod_streams") {
            ScriptedResponse response = ScriptedResponse::json(moviesStatus, items(movies, false));
            response.headerDelay = moviesDelay;
            return response;
        }
        if (action == u"get_series")
            return ScriptedResponse::json(200, items(series, true));
        return ScriptedResponse::json(200, "[]");
    }

    // Declared last and so destroyed first, before the lists its handler reads.
    FixtureHttpServer m_server;
};

// Times are in seconds. Only the key, position and duration matter to the tests; the update time
// and title are fixed.
ProgressEntry progress(const QString& key, qint64 position, qint64 duration)
{
    return ProgressEntry {
        .key = key, .positionSecs = position, .durationSecs = duration, .updatedAt = 1000, .title = u"Film"_s
    };
}

} // namespace

// Keeps one window for all cases and gives each its own provider, harness and VodState. init()
// builds the provider, the test adjusts it and then calls start(), which boots the application
// state and hands it to the page; cleanup() takes it away again. Time for the flows comes from a
// manual clock that the tests move on themselves, while loading, animations and mouse presses run
// in real time, hence the QTRY macros.
class TestVodBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void m3uPlaylistShowsTheInfoMessage();
    void spinnersWhileLoading();
    void failedMoviesShowTheProblemSeriesTheGrid_data();
    void failedMoviesShowTheProblemSeriesTheGrid();
    void typingAndDeletingWithinTheDebounceNeverSetsTheQuery();
    void favouritesShelfAndItsChip();
    void favouriteInAHiddenCategoryStaysOnTheShelf();
    void rightClickOpensTheMenuAtThePointerLongPressTheSheet();
    void dismissOfferedOnlyForResumableEntries_data();
    void dismissOfferedOnlyForResumableEntries();
    void categorySheetClosedWithoutAChoiceKeepsTheSelection();
    void sortDialogModes_data();
    void sortDialogModes();
    void scrollPositionKeptPerSelection();
    void screenshots();

private:
    // Boots over one playlist (Xtream on the provider, or the M3U list "/a.m3u") and shows the screen.
    void start(bool xtream, VodBrowserFlow::Kind kind = VodBrowserFlow::Kind::Movies);
    // Returns at once when neither kind is loading, so a test that wants to observe a load waits
    // for moviesLoading() first. A timeout fails the case but returns only from this helper.
    void waitLoaded() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_vod->moviesLoading() && !m_vod->seriesLoading(), 10000);
    }
    QQuickItem* page() const { return m_view->rootObject(); }
    QQuickItem* screen() const { return findItem(page(), u"vodBrowserScreen"_s); }
    // Asked of the screen on each call because the screen belongs to the page; valid after start()
    // has found the screen.
    VodBrowserFlow* flow() const { return screen()->property("flow").value<VodBrowserFlow*>(); }
    // False for an item that is hidden as well as for one that does not exist, so a negated check
    // accepts both.
    bool shows(const QString& name) const
    {
        QQuickItem* item = findItem(page(), name);
        return item && item->isVisible();
    }
    // Item ids carry a letter before the provider's number: movie 202 is "m202". The card must be
    // visible, not merely in the model.
    QQuickItem* poster(const QString& itemId) const { return findVisible(page(), u"poster_"_s + itemId); }
    QStringList shortcutIds() const;
    QStringList gridIds() const;
    void openMenuSheet(const QString& itemId);

    // Shared by all cases and only ever moved forward, so tests rely on time passed and not on an
    // absolute time.
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<Harness> m_h;
    std::unique_ptr<BrowserProvider> m_provider;
    std::unique_ptr<VodState> m_vod;
};

void TestVodBrowser::initTestCase()
{
    // Installed before any flow exists, so that the search debounce runs on this clock.
    Clock::setForFlows(m_clock);
    prepareApplication();
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(u"qrc:/"_s);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(1240, 800);
    m_view->setSource(QUrl::fromLocalFile(QStringLiteral(ORVIA_VOD_BROWSER_PAGES) + u"/BrowserPage.qml"_s));
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
    m_view->show();
    // Mouse and key events and grabbed images need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestVodBrowser::init()
{
    // A warning of the QML engine (a failed binding, a type error) fails the case.
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/|BrowserPage"_s));
    m_provider = std::make_unique<BrowserProvider>();
    // Chosen so that each sort mode gives a different order: Matrix has no date, Amelie no rating,
    // and the provider's order is neither alphabetical nor by date.
    m_provider->movies = {
        { 201, u"Dune (2021)"_s, u"1"_s, 1700000000, u"8.1"_s },
        { 202, u"Matrix"_s, u"1"_s, 0, u"8.7"_s },
        { 203, u"Amelie"_s, u"2"_s, 1600000000, {} },
        { 204, u"Cem Yılmaz Gösterisi"_s, u"2"_s, 1750000000, u"6.5"_s },
    };
    m_provider->series = { { 301, u"Diriliş"_s }, { 302, u"Kuruluş"_s } };
}

// The window outlives the case, so the page is hidden and both pointers are cleared before the
// objects go; bindings would otherwise read destroyed states. VodState was built on the harness's
// AppState and therefore goes first. The provider stays until the next init() replaces it.
void TestVodBrowser::cleanup()
{
    page()->setProperty("shown", false);
    page()->setProperty("vodState", QVariant::fromValue<QObject*>(nullptr));
    page()->setProperty("appState", QVariant::fromValue<QObject*>(nullptr));
    m_vod.reset();
    m_h.reset();
}

// Whatever the test changes in the provider for the first load has to be set before this call.
void TestVodBrowser::start(bool xtream, VodBrowserFlow::Kind kind)
{
    m_h = std::make_unique<Harness>();
    m_h->registered();
    // The playlists must be in place before boot(), which is when the application state comes up
    // with them.
    m_h->companion.setPlaylists(
        { xtream ? playlistJson(1, u"Xtream"_s, m_provider->url(), u"xtream"_s, u"user"_s, u"pass-secret"_s)
                 : m_h->playlist(1, u"/a.m3u"_s) });
    AppState& app = m_h->make();
    m_h->boot();
    m_vod = std::make_unique<VodState>(&app, nullptr);
    page()->setProperty("kind", int(kind));
    page()->setProperty("appState", QVariant::fromValue<QObject*>(&app));
    page()->setProperty("vodState", QVariant::fromValue<QObject*>(m_vod.get()));
    // Set last, when the page already has its kind and both states.
    page()->setProperty("shown", true);
    QVERIFY(screen());
}

// Ids in the order of the row. The selected shelf is not among them: with "__fav" selected, only
// "__new" is left.
QStringList TestVodBrowser::shortcutIds() const
{
    QStringList ids;
    for (const ChipEntry& chip : flow()->shortcuts()->chips())
        ids.append(chip.id);
    return ids;
}

// Taken from the model and not from the cards on screen, so rows scrolled out of view count too.
QStringList TestVodBrowser::gridIds() const
{
    QStringList ids;
    const PosterListModel* items = flow()->items();
    for (int row = 0; row < items->count(); ++row)
        ids.append(items->entryAt(row).itemId);
    return ids;
}

// Calls the screen's function directly instead of holding the mouse down, which spares the wait
// for a long press. The card must already be on show.
void TestVodBrowser::openMenuSheet(const QString& itemId)
{
    QQuickItem* card = poster(itemId);
    QVERIFY(card);
    QMetaObject::invokeMethod(screen(), "showMenu", Q_ARG(QString, itemId), Q_ARG(QQuickItem*, card),
        Q_ARG(bool, false), Q_ARG(QPointF, QPointF()));
}

void TestVodBrowser::m3uPlaylistShowsTheInfoMessage()
{
    start(false);
    waitLoaded();
    QTRY_VERIFY(shows(u"xtreamOnlyMessage"_s));
    // The text item's name is used inside more than one message, so the search goes through the
    // message's own item first.
    QCOMPARE(
        findItem(findItem(page(), u"xtreamOnlyMessage"_s), u"vodMessageText"_s)->property("text").toString(),
        u"Filmler yalnızca Xtream (kullanıcı adı + şifre) ile eklenen listelerde görünür."_s);
    QVERIFY(!shows(u"loadingSpinner"_s));
    QVERIFY(!shows(u"titleSpinner"_s));
    QVERIFY(!shows(u"vodSearchField"_s));
}

void TestVodBrowser::spinnersWhileLoading()
{
    // Set before start(), since the first load would otherwise be over before the spinner could be
    // checked.
    m_provider->moviesDelay = 1500ms;
    start(true);
    QTRY_VERIFY(m_vod->moviesLoading());
    // With no posters yet the large spinner takes the place of the grid; the small one in the
    // title is for reloads.
    QVERIFY(shows(u"loadingSpinner"_s));
    QVERIFY(!shows(u"titleSpinner"_s));
    QVERIFY(!shows(u"vodGrid"_s));

    waitLoaded();
    QTRY_VERIFY(shows(u"vodGrid"_s));
    QVERIFY(!shows(u"loadingSpinner"_s));

    // A reload with the posters on show: the grid stays, the small spinner turns.
    m_vod->reload();
    // Waits for the reload to begin; without this the checks below could look at the state before
    // it.
    QTRY_VERIFY(m_vod->moviesLoading());
    QVERIFY(shows(u"vodGrid"_s));
    QVERIFY(shows(u"titleSpinner"_s));
    QVERIFY(!shows(u"loadingSpinner"_s));
    waitLoaded();
    QTRY_VERIFY(!shows(u"titleSpinner"_s));
}

// Both rows run against a failing movie list; only the screen for movies may show the problem.
void TestVodBrowser::failedMoviesShowTheProblemSeriesTheGrid_data()
{
    QTest::addColumn<VodBrowserFlow::Kind>("kind");
    QTest::addColumn<bool>("problem");
    QTest::newRow("movies") << VodBrowserFlow::Kind::Movies << true;
    QTest::newRow("series") << VodBrowserFlow::Kind::Series << false;
}

void TestVodBrowser::failedMoviesShowTheProblemSeriesTheGrid()
{
    QFETCH(VodBrowserFlow::Kind, kind);
    QFETCH(bool, problem);
    m_provider->moviesStatus = 500;
    start(true, kind);
    waitLoaded();
    // Holds in both rows: the series screen loads the movies as well and must keep their error to
    // itself.
    QVERIFY(!m_vod->moviesError().isEmpty());
    QTRY_COMPARE(shows(u"vodProblem"_s), problem);
    QCOMPARE(shows(u"vodGrid"_s), !problem);
    if (problem) {
        // "Tekrar dene" loads both kinds again.
        m_provider->moviesStatus = 200;
        // Raises the problem item's own signal, so the test does not depend on where the button is
        // drawn.
        QVERIFY(QMetaObject::invokeMethod(findItem(page(), u"vodProblem"_s), "retryRequested"));
        waitLoaded();
        QTRY_VERIFY(shows(u"vodGrid"_s));
    }
}

void TestVodBrowser::typingAndDeletingWithinTheDebounceNeverSetsTheQuery()
{
    start(true);
    waitLoaded();
    QTRY_VERIFY(shows(u"vodGrid"_s));
    QQuickItem* field = findVisible(page(), u"vodSearchField"_s);
    QVERIFY(field);
    clickCentre(field);
    QTRY_VERIFY(flow()->searching());
    QTRY_VERIFY(!shows(u"vodCategoryBar"_s));
    // Made after the search was opened, so it counts only what typing causes.
    QSignalSpy queries(flow(), &VodBrowserFlow::queryChanged);
    // Three keys at 60 ms and three deletions at 30 ms take 270 ms together, longer than the
    // debounce of 250 ms. No single pause reaches it, so this passes only if each change starts
    // the wait anew.
    for (const char* key : { "m", "a", "t" }) {
        QTest::keyClick(m_view.get(), *key);
        m_clock->advance(60ms);
    }
    QCOMPARE(flow()->text(), u"mat"_s);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        m_clock->advance(30ms);
    }
    QCOMPARE(flow()->text(), QString());
    // Far beyond the debounce: a text that is empty again must not announce a query either.
    m_clock->advance(1s);
    QCOMPARE(queries.count(), 0);
    QCOMPARE(flow()->query(), QString());
    QCOMPARE(flow()->searchView(), VodBrowserFlow::SearchView::EmptyQuery);

    // Left alone for 250 ms, the text becomes the query and finds the film.
    for (const char key : { 'm', 'a', 't', 'r' })
        QTest::keyClick(m_view.get(), key);
    // One millisecond short of the debounce, then the last one: the query has to change exactly at
    // 250 ms.
    m_clock->advance(249ms);
    QCOMPARE(flow()->query(), QString());
    m_clock->advance(1ms);
    QCOMPARE(flow()->query(), u"matr"_s);
    QTRY_VERIFY(shows(u"vodSearchResults"_s));
    QTRY_VERIFY(poster(u"m202"_s));

    // "Vazgeç" ends the search.
    clickCentre(findVisible(page(), u"cancelVodSearch"_s));
    QTRY_VERIFY(!flow()->searching());
    QCOMPARE(flow()->query(), QString());
    QTRY_VERIFY(shows(u"vodGrid"_s));
}

void TestVodBrowser::favouritesShelfAndItsChip()
{
    start(true);
    waitLoaded();
    QTRY_VERIFY(shows(u"vodGrid"_s));
    // Without a favourite the shelf has no chip at all.
    QVERIFY(!shortcutIds().contains(u"__fav"_s));
    QVERIFY(!poster(u"m202"_s)->property("favorite").toBool());
    // The flow returns the message to show, here with the film's name in it.
    QCOMPARE(flow()->toggleFavorite(u"m202"_s), u"Matrix favorilere eklendi"_s);
    QTRY_COMPARE(shortcutIds(), (QStringList { u"__fav"_s, u"__new"_s }));
    // The rows kept between rebuilds are made anew for a new favourite.
    QTRY_VERIFY(poster(u"m202"_s)->property("favorite").toBool());

    // The new chip takes its place in the row before it can be pressed there.
    QQuickItem* favChip = findVisible(page(), u"shortcut___fav"_s);
    QVERIFY(favChip);
    QTRY_VERIFY(favChip->x() > 0);
    clickCentre(favChip);
    QTRY_COMPARE(flow()->selectionKey(), u"__fav"_s);
    QCOMPARE(shortcutIds(), QStringList { u"__new"_s });
    QCOMPARE(gridIds(), QStringList { u"m202"_s });
    QCOMPARE(flow()->categoryLabel(), u"Favoriler"_s);
    QCOMPARE(flow()->categoryCount(), 1);

    // Removing the last favourite through the menu empties the shelf.
    openMenuSheet(u"m202"_s);
    QTRY_VERIFY(screen()->property("itemMenu").value<QQuickItem*>()->property("opened").toBool());
    // The menu is drawn in the window's overlay, so the search starts at the window's content item
    // and not at the page.
    QQuickItem* action = findText(m_view->contentItem(), u"Favorilerden çıkar"_s);
    QVERIFY(action);
    clickCentre(action);
    QTRY_COMPARE(page()->property("lastToast").toString(), u"Favorilerden çıkarıldı"_s);
    // The shelf stays selected when it runs empty and shows its own message instead of jumping to
    // another selection.
    QTRY_VERIFY(shows(u"emptySelectionMessage"_s));
    QCOMPARE(findItem(findItem(page(), u"emptySelectionMessage"_s), u"vodMessageText"_s)->property("text"),
        u"Henüz favori yok.\nAfişe sağ tıklayarak ekleyebilirsin."_s);
    QCOMPARE(shortcutIds(), QStringList { u"__new"_s });

    // Once another selection is made the chip is no longer offered.
    flow()->select(u"__new"_s);
    QTRY_COMPARE(shortcutIds(), QStringList());
}

void TestVodBrowser::favouriteInAHiddenCategoryStaysOnTheShelf()
{
    start(true);
    waitLoaded();
    // m203 is in category 2, which is hidden next: it leaves the general grid but must stay among
    // the favourites.
    m_vod->toggleFavorite(u"m203"_s);
    m_vod->setCategoriesHidden(VodKind::movies, { u"2"_s }, true);
    QTRY_VERIFY(!gridIds().contains(u"m203"_s));
    flow()->select(u"__fav"_s);
    QTRY_COMPARE(gridIds(), QStringList { u"m203"_s });
    // Selecting the hidden category directly shows no titles, yet its label is still found, with
    // the bar of "TR | Komedi" turned into a dot.
    flow()->select(u"2"_s);
    QTRY_COMPARE(gridIds(), QStringList());
    QCOMPARE(flow()->categoryLabel(), u"TR · Komedi"_s);
}

void TestVodBrowser::rightClickOpensTheMenuAtThePointerLongPressTheSheet()
{
    start(true);
    waitLoaded();
    QTRY_VERIFY(poster(u"m201"_s));
    QQuickItem* card = poster(u"m201"_s);
    // A point inside the card in window coordinates, used for both the right click and the long
    // press.
    const QPoint at = card->mapToScene(QPointF(40, 60)).toPoint();
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, at);
    // Looked up as a QObject because a pop-up is not an item in the page's visual tree.
    QObject* popup = page()->findChild<QObject*>(u"itemMenuPopup"_s);
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    // Two pixels of play allow for rounding between scene and pop-up coordinates.
    QVERIFY(qAbs(popup->property("x").toReal() - at.x()) <= 2);
    QVERIFY(qAbs(popup->property("y").toReal() - at.y()) <= 2);
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    // The pop-up has to be fully closed before the next press, or that press could go to it and
    // not to the card.
    QTRY_VERIFY(!popup->property("visible").toBool());

    // Held down without a release until the sheet opens. The press is timed in real time, so the
    // manual clock is not moved here.
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, at);
    QObject* sheet = page()->findChild<QObject*>(u"itemMenuSheet"_s);
    QVERIFY(sheet);
    QTRY_VERIFY_WITH_TIMEOUT(sheet->property("opened").toBool(), 3000);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, at);
    QVERIFY(!popup->property("visible").toBool());
    // The year is cut from the provider's "Dune (2021)".
    QCOMPARE(screen()->property("itemMenu").value<QQuickItem*>()->property("title").toString(), u"Dune"_s);
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    // Neither the click nor the release after the long press may count as a tap that opens the
    // film.
    QCOMPARE(page()->property("lastOpened").toString(), QString());
}

// Every position is measured against 6000 s: 3000 is half way, 5560 is about 92.7 % and counts as
// watched, and 20 s is too short a start to resume.
void TestVodBrowser::dismissOfferedOnlyForResumableEntries_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("offered");
    QTest::newRow("half way") << qint64(3000) << true;
    QTest::newRow("past 92 %") << qint64(5560) << false;
    QTest::newRow("under 30 s") << qint64(20) << false;
}

void TestVodBrowser::dismissOfferedOnlyForResumableEntries()
{
    QFETCH(qint64, position);
    QFETCH(bool, offered);
    start(true);
    waitLoaded();
    awaitTask(m_vod->saveProgress(progress(u"m201"_s, position, 6000), true));
    QTRY_VERIFY(poster(u"m201"_s));
    // The menu entry, the bar on the poster and the "__cont" chip must agree on whether the film
    // can be resumed.
    QCOMPARE(flow()->menuFor(u"m201"_s).canDismiss, offered);
    QCOMPARE(poster(u"m201"_s)->property("progress").toReal() > 0, offered);
    QCOMPARE(shortcutIds().contains(u"__cont"_s), offered);
    if (!offered)
        return;
    // Dismissing takes away both the menu entry and the chip, as this was the only film in
    // progress.
    QCOMPARE(flow()->dismissProgress(u"m201"_s), u"\"Devam et\"ten kaldırıldı"_s);
    QTRY_VERIFY(!flow()->menuFor(u"m201"_s).canDismiss);
    QTRY_VERIFY(!shortcutIds().contains(u"__cont"_s));
}

void TestVodBrowser::categorySheetClosedWithoutAChoiceKeepsTheSelection()
{
    start(true);
    waitLoaded();
    QTRY_VERIFY(shows(u"categoryButton"_s));
    // A selection other than the initial one, so that falling back to the default on closing would
    // be noticed.
    flow()->select(u"__new"_s);
    QObject* sheet = screen()->property("categorySheet").value<QObject*>();
    clickCentre(findVisible(page(), u"categoryButton"_s));
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(flow()->selectionKey(), u"__new"_s);

    // A choice becomes the selection.
    clickCentre(findVisible(page(), u"categoryButton"_s));
    QTRY_VERIFY(sheet->property("opened").toBool());
    QVERIFY(QMetaObject::invokeMethod(sheet, "choose", Q_ARG(QString, u"2"_s)));
    QTRY_COMPARE(flow()->selectionKey(), u"2"_s);
    // Category 2 holds these two films, here in the provider's order.
    QCOMPARE(gridIds(), (QStringList { u"m203"_s, u"m204"_s }));
}

void TestVodBrowser::sortDialogModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("default") << u"default"_s << QStringList { u"m201"_s, u"m202"_s, u"m203"_s, u"m204"_s };
    // Amelie, Cem Yılmaz Gösterisi, Dune, Matrix.
    QTest::newRow("az") << u"az"_s << QStringList { u"m203"_s, u"m204"_s, u"m201"_s, u"m202"_s };
    // Newest date first: 1750000000, 1700000000, 1600000000; Matrix has no date and goes last.
    QTest::newRow("new") << u"new"_s << QStringList { u"m204"_s, u"m201"_s, u"m203"_s, u"m202"_s };
    // Highest first: 8.7, 8.1, 6.5; Amelie is unrated and goes last.
    QTest::newRow("rating") << u"rating"_s << QStringList { u"m202"_s, u"m201"_s, u"m204"_s, u"m203"_s };
}

void TestVodBrowser::sortDialogModes()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, order);
    start(true);
    waitLoaded();
    QTRY_VERIFY(shows(u"vodSortButton"_s));
    // From another mode, so every row changes something.
    awaitTask(m_h->state->setVodSort(mode == u"az" ? u"rating"_s : u"az"_s));
    clickCentre(findVisible(page(), u"vodSortButton"_s));
    QObject* dialog = page()->findChild<QObject*>(u"vodSortDialog"_s);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    // The dialog lives in the window's overlay, beside the page.
    QQuickItem* choice = findVisible(m_view->contentItem(), u"sortChoice_"_s + mode);
    QVERIFY(choice);
    // Connected before the click, so a sort that finishes quickly is not missed.
    QSignalSpy sorted(flow(), &VodBrowserFlow::sorted);
    clickCentre(choice);
    QVERIFY(sorted.wait(5000));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(m_h->state->vodSort(), mode);
    QCOMPARE(gridIds(), order);
    // The button is coloured only while the order differs from the default.
    QCOMPARE(
        findItem(page(), u"vodSortButton"_s)->property("iconColor").value<QColor>() == QColor(u"#FBBF24"_s),
        mode != u"default");
}

void TestVodBrowser::scrollPositionKeptPerSelection()
{
    // Adds enough rows for the grid to scroll to 600. They go into category 1 with dates older
    // than those of the four films.
    for (int i = 0; i < 80; ++i)
        m_provider->movies.append({ 500 + i, u"Film %1"_s.arg(i), u"1"_s, 1500000000 + i, {} });
    start(true);
    waitLoaded();
    QTRY_VERIFY(shows(u"vodGrid"_s));
    QQuickItem* grid = findItem(page(), u"vodGrid"_s);
    // Scrolls the initial selection, which is "__all", as the return to it below shows.
    grid->setProperty("contentY", 600.0);
    flow()->select(u"__new"_s);
    QTRY_VERIFY(!screen()->property("restoringScroll").toBool());
    // A selection seen for the first time starts at the top, which is -8 and not 0 here; the 600
    // of the selection before must not carry over.
    QCOMPARE(grid->property("contentY").toReal(), -8.0);
    grid->setProperty("contentY", 250.0);
    flow()->select(u"__all"_s);
    // Each selection returns to its own position: 600 here, 250 below, whichever was shown in
    // between.
    QTRY_COMPARE(grid->property("contentY").toReal(), 600.0);
    flow()->select(u"__new"_s);
    QTRY_COMPARE(grid->property("contentY").toReal(), 250.0);
}

void TestVodBrowser::screenshots()
{
    start(true);
    waitLoaded();
    // A favourite and a half-watched film are added first, so the picture includes their marks and
    // shortcut chips.
    m_vod->toggleFavorite(u"m202"_s);
    awaitTask(m_vod->saveProgress(progress(u"m201"_s, 3000, 6000), true));
    QTRY_VERIFY(poster(u"m204"_s));
    QVERIFY(saveScreenshot(m_view->grabWindow(), u"vod_browser_grid.png"_s));

    // Set on the flow without typing; moving the clock by the full 250 ms then makes it the query.
    flow()->setText(u"a"_s);
    m_clock->advance(250ms);
    QTRY_VERIFY(shows(u"vodSearchResults"_s));
    QTRY_VERIFY(shows(u"foundCategory_1"_s));
    QVERIFY(saveScreenshot(m_view->grabWindow(), u"vod_browser_search.png"_s));
}

ORVIA_WINDOW_TEST_MAIN(TestVodBrowser)

#include "test_vod_browser.moc"
