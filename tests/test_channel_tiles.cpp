/*
 * Tests channel logos and tiles at three levels: the rule that picks a fallback colour from a
 * name, the logo loader with its cache, and finished tiles in the application window. initTestCase
 * scripts a loopback server with a channel list and with logos that load or fail in different
 * ways, then starts the application on it and pushes the test page. The loader cases build a
 * loader of their own, while the tile cases share the window, the application state and the shared
 * loader. Activation counts are therefore compared with a value read beforehand, and cleanup()
 * closes menus between cases.
 */
#include "core/logo_palette.h"
#include "fixture_http_server.h"
#include "quick_support.h"
#include "services/logo_cache.h"
#include "services/logo_decode.h"
#include "services/logo_loader.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/live_catalog.h"
#include "state_fixtures.h"
#include "widgets/logo_image_provider.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace orvia::testing;
using namespace state_test;

namespace {

// The quotation marks are part of the value: it is a quoted string literal, not a bare path.
// ORVIA_TILE_PAGES must be defined by the build as a string literal.
const QString tilesPage = u"\"file://"_s + QStringLiteral(ORVIA_TILE_PAGES) + u"/TilesPage.qml\""_s;
// Expected colours, written out rather than read from the application, so that a changed look
// shows up as a failed comparison.
const QColor accent(u"#FBBF24"_s);
const QColor ink(u"#18181B"_s);
const QColor primaryText(u"#F4F4F5"_s);
const QColor destructive(u"#F87171"_s);
// The colour of the fixture logo: far from every colour of the look.
const QRgb logoColour = qRgb(0x00, 0xC0, 0xFF);

// The limits of the loader the application uses here: short enough for a
// slow server to fail within a test.
constexpr auto TestTimeLimit = 1500ms;
constexpr qint64 TestMaxBody = qint64(1) << 20;

// A one-colour PNG, so any pixel away from the edges can stand for the whole picture. fill() takes
// a raw pixel value; a QRgb fits because the format is ARGB32.
QByteArray png(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedResponse pngAnswer(QSize size = QSize(120, 60))
{
    return { .headers = { { "Content-Type", "image/png" } }, .body = png(size, logoColour) };
}

// A valid PNG start followed by padding, larger than the body limit.
ScriptedResponse oversizedAnswer(qint64 bytes)
{
    // The start decodes as a real image, so the size is the one thing wrong with the answer. bytes
    // has to be larger than the small PNG itself, as the padding is the difference.
    QByteArray body = png(QSize(8, 8), logoColour);
    body.append(QByteArray(bytes - body.size(), '\0'));
    return { .headers = { { "Content-Type", "image/png" } }, .body = body };
}

// Answer of a loader callback.
struct Arrival {
    // Unset until the callback ran; a null QImage inside means that the loader answered without a
    // picture. Tests wait for has_value() and then look at isNull().
    std::optional<QImage> image;
    int calls = 0;
    LogoLoader::Done callback()
    {
        // Captures the address of this Arrival, so it must neither move nor end while the request
        // can still answer.
        return [this](const QImage& picture) {
            image = picture;
            ++calls;
        };
    }
};

} // namespace

// The channel tile, its logo and quality badge in the real application
// window, over channels of a loopback M3U list whose logos come from the same
// loopback server; the logo loader and its cache on their own; the palette rule.
class TestChannelTiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // The palette rule.
    void paletteIndex_data();
    void paletteIndex();

    // The loader and its cache, without a window.
    void decodesAtTheRequestedSize_data();
    void decodesAtTheRequestedSize();
    void failedLogosGiveNoPicture_data();
    void failedLogosGiveNoPicture();
    void sameLogoSharesOneDownload();
    void repeatComesFromTheCache();
    void cacheStaysWithinItsBound();
    void withdrawnDownloadIsAborted();
    void imageSourceKeepsTheAddress_data();
    void imageSourceKeepsTheAddress();

    // The tile in the window.
    void tileStates();
    void sameNameSameColour();
    void initialsOnTheFallback_data();
    void initialsOnTheFallback();
    void logoFromTheServerIsShown();
    void failingLogosShowTheFallback_data();
    void failingLogosShowTheFallback();
    void logoOfAVanishedTileIsNotFetched();
    void activation();
    void arrowKeysMoveTheRing();
    void rightClickOpensThePopupAtThePointer();
    void longPressOpensTheSheet();
    void favoriteFromTheMenuUpdatesEveryTile();
    void removeFromRecents();
    void screenshots();

private:
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    QQuickItem* navigation() const { return findItem(m_view->rootObject(), u"navigation"_s); }
    QQuickItem* page() const { return navigation()->property("currentItem").value<QQuickItem*>(); }
    QQuickItem* onPage(const QString& name) const { return findItem(page(), name); }
    // The tile of the list ("allList" or "recentList") showing the channel of that name.
    QQuickItem* tileOf(const QString& list, const QString& name) const;
    // The item menu pop-up that is open (or closing), or else the first one.
    QObject* popupMenu() const;
    // The pop-ups or sheets (by objectName) of every tile on the page.
    QList<QObject*> menuParts(const QString& name) const;
    // What the open pop-up shows.
    QQuickItem* popup() const;
    QString toastText() const;
    // A new loader per call, with its own cache and counters, so a case starts from zero
    // downloads.
    std::unique_ptr<LogoLoader> loader(LogoLoader::Limits limits = {}) const;
    QUrl logoUrl(const QString& path) const { return m_logos.url(path); }
    void chooseFromPopup(const QString& label);
    void closeMenus();

    FakeCompanion m_companion;
    FixtureHttpServer m_logos;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    // Declared last and so destroyed first, while the servers, the directory and the lifecycle
    // object it was started with still exist.
    std::unique_ptr<QQuickView> m_view;
};

// Order matters: answers and playlist are scripted before the application starts and asks for
// them, the limits are set before a tile can request a logo, and the page is pushed once the
// channels are loaded. The list has six entries, one with a working logo and five that end in the
// fallback for different reasons.
void TestChannelTiles::initTestCase()
{
    m_logos.on("GET", "/good.png", pngAnswer());
    // The headers come after 1500 + 1500 = 3000 ms, twice the limit.
    m_logos.on(
        "GET", "/slow.png", { .body = png(QSize(8, 8), logoColour), .headerDelay = TestTimeLimit + 1500ms });
    // Status 200 with HTML: the request itself succeeds, so the failure shows only in what was
    // sent.
    m_logos.on("GET", "/page.png", ScriptedResponse::html(200, "<html><body>Not found</body></html>"));
    m_logos.on("GET", "/big.png", oversizedAnswer(TestMaxBody * 2));
    // Nothing listens on this port, so the connection itself fails.
    const QString dead = u"http://127.0.0.1:%1/dead.png"_s.arg(unusedLocalPort());
    // The three-argument arg() fills all places in one pass, so a percent sign in a logo address
    // is not taken for another placeholder. The name is used twice, as title and in the stream
    // address.
    const auto entry = [](const QString& name, const QString& group, const QString& logo) {
        return u"#EXTINF:-1 tvg-logo=\"%1\" group-title=\"%2\",%3\nhttp://stream.example/%3.ts\n"_s.arg(
            logo, group, name);
    };
    QString list = u"#EXTM3U\n"_s;
    // The tests look for this channel as "Spor 1"; the HD at the end moves from the name to the
    // quality badge.
    list += entry(u"Spor 1 HD"_s, u"TR: Spor"_s, logoUrl(u"/good.png"_s).toString());
    list += entry(u"Show"_s, u"TR: Eğlence"_s, dead);
    list += entry(u"A"_s, u"TR: Eğlence"_s, logoUrl(u"/slow.png"_s).toString());
    list += entry(u"Çocuk-Kanalı"_s, u"TR: Çocuk"_s, logoUrl(u"/page.png"_s).toString());
    list += entry(u"Belgesel"_s, u"TR: Belgesel"_s, logoUrl(u"/big.png"_s).toString());
    list += entry(u"+++"_s, u"TR: Belgesel"_s, QString());
    m_logos.on("GET", "/live.m3u", { .body = list.toUtf8() });
    m_companion.setPlaylists({ playlistJson(1, u"Liste"_s, logoUrl(u"/live.m3u"_s).toString()) });

    LogoImageProvider::setSharedLimits({ .timeLimit = TestTimeLimit, .maxBodyBytes = TestMaxBody });
    startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle);
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->resize(1240, 720);
    // Six is the number of entries above; change both together.
    QTRY_VERIFY_WITH_TIMEOUT(
        state()->phase() == AppState::Phase::Ready && state()->channelCount() == 6, 15000);
    // The entries are spread over four groups and the tests look for all of them on the page, so
    // no single category may be selected.
    state()->selectCategory(LiveCatalog::AllId);
    pushPage(navigation(), tilesPage, 2);
    QCOMPARE(page()->objectName(), u"tilesPage"_s);
}

// Runs before each case and each data row, since Qt Test forgets failOnWarning when a test
// function ends.
void TestChannelTiles::init()
{
    // A warning of the QML engine (a failed binding, a type error) fails the case.
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/|TilesPage"_s));
}

// Runs after failed cases too, so a menu left open does not catch the clicks of the next one.
void TestChannelTiles::cleanup()
{
    closeMenus();
}

// Two trees are walked: childItems() leads through the visual items to the tiles, known by their
// inRecents property, and findChildren() searches below each tile. The second step is needed
// because a pop-up is a QObject but no item, and so does not appear among childItems(). The result
// is in no particular order.
QList<QObject*> TestChannelTiles::menuParts(const QString& name) const
{
    QList<QObject*> parts;
    QList<QQuickItem*> pending { page() };
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeLast();
        if (item->property("inRecents").isValid())
            parts += item->findChildren<QObject*>(name);
        pending += item->childItems();
    }
    return parts;
}

// A pop-up stays visible during its closing animation, so null means that it has gone completely.
// Callers that want to click in it wait for "opened" as well, which becomes true when the opening
// has finished.
QObject* TestChannelTiles::popupMenu() const
{
    for (QObject* menu : menuParts(u"itemMenuPopup"_s)) {
        if (menu->property("visible").toBool())
            return menu;
    }
    return nullptr;
}

QQuickItem* TestChannelTiles::popup() const
{
    QObject* menu = popupMenu();
    return menu ? menu->property("contentItem").value<QQuickItem*>() : nullptr;
}

// Menus and sheets come from QML, so close() is invoked by name. The wait covers the pop-ups;
// longPressOpensTheSheet itself waits for its sheet's title to go.
void TestChannelTiles::closeMenus()
{
    for (const QString& name : { u"itemMenuPopup"_s, u"itemMenuSheet"_s }) {
        for (QObject* each : menuParts(name)) {
            if (each->property("visible").toBool())
                QMetaObject::invokeMethod(each, "close");
        }
    }
    QTRY_VERIFY(!popupMenu());
}

// A channel can have a tile in both lists, hence the list argument. The inRecents property tells
// tiles from other items that have a name.
QQuickItem* TestChannelTiles::tileOf(const QString& list, const QString& name) const
{
    QQuickItem* view = onPage(list);
    return findFirst(
        view,
        [&name](const QQuickItem* item) {
            return item->property("inRecents").isValid() && item->property("name").toString() == name;
        },
        true);
}

QString TestChannelTiles::toastText() const
{
    QQuickItem* toast = findItem(m_view->rootObject(), u"toast"_s);
    return toast && toast->isVisible() ? findItem(toast, u"toastText"_s)->property("text").toString()
                                       : QString();
}

std::unique_ptr<LogoLoader> TestChannelTiles::loader(LogoLoader::Limits limits) const
{
    return std::make_unique<LogoLoader>(limits);
}

// ---- palette ----------------------------------------------------------------

void TestChannelTiles::paletteIndex_data()
{
    // The indexes are fixed numbers, not computed here, so a change of the hash is noticed.
    // Different names may share an index: "A" and "Çocuk-Kanalı" both give 4.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // FNV-1a over the UTF-16 code units and the MurmurHash3 finaliser,
    // worked out independently.
    QTest::addRow("empty name") << QString() << 3;
    QTest::addRow("one letter") << u"A"_s << 4;
    QTest::addRow("two words") << u"TRT 1"_s << 1;
    QTest::addRow("name with number") << u"Spor 1"_s << 7;
    QTest::addRow("turkish letters and hyphen") << u"Çocuk-Kanalı"_s << 4;
    // The symbol enters the hash as two code units, D83D and DCFA.
    QTest::addRow("surrogate pair") << u"📺 TV"_s << 4;
    QTest::addRow("single word") << u"Show"_s << 0;
    QTest::addRow("differs from a near name") << u"Kanal D"_s << 5;
}

void TestChannelTiles::paletteIndex()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(logoPaletteIndex(name), index);
    QCOMPARE(logoPaletteColour(name), LogoPalette.at(std::size_t(index)));
}

// ---- loader -----------------------------------------------------------------

void TestChannelTiles::decodesAtTheRequestedSize_data()
{
    // The logo keeps its proportions and is scaled until one side meets the box. For 120 × 60 in
    // 84 × 84 the factor is 84 / 120 = 0.7, which gives 84 × 42.
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("decoded");
    QTest::addRow("wide logo fits the width") << QSize(120, 60) << QSize(84, 84) << QSize(84, 42);
    // 42 / 200 = 0.21 makes the width 10.5, and 10 is expected: the fraction is dropped.
    QTest::addRow("tall logo fits the height") << QSize(50, 200) << QSize(42, 42) << QSize(10, 42);
    QTest::addRow("small logo grows to the box") << QSize(16, 16) << QSize(42, 42) << QSize(42, 42);
    QTest::addRow("no size asked: own size") << QSize(120, 60) << QSize() << QSize(120, 60);
    // The longer side goes down from 1024 to 256, a quarter, so 512 becomes 128. The default QSize
    // is invalid, which is how a caller asks for no size.
    QTest::addRow("no size asked: at most 256") << QSize(1024, 512) << QSize() << QSize(256, 128);
}

void TestChannelTiles::decodesAtTheRequestedSize()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, requested);
    QFETCH(QSize, decoded);
    m_logos.on("GET", "/sized.png", pngAnswer(natural));
    const auto logos = loader();
    Arrival arrival;
    logos->request(logoUrl(u"/sized.png?w=%1"_s.arg(natural.width())), requested, arrival.callback());
    QTRY_VERIFY(arrival.image.has_value());
    QCOMPARE(arrival.image->size(), decoded);
    // Taken in the middle, away from scaled edges, and without the alpha byte.
    QCOMPARE(
        arrival.image->pixel(decoded.width() / 2, decoded.height() / 2) & 0xFFFFFF, logoColour & 0xFFFFFF);
}

// The limits these rows break are set in failedLogosGiveNoPicture: 500 ms and 200 KiB. The slow
// answer waits 1500 ms, and the large ones have 300 KiB.
void TestChannelTiles::failedLogosGiveNoPicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ScriptedResponse>("answer");
    QTest::addRow("not found") << u"/missing.png"_s << ScriptedResponse { .status = 404, .body = "no" };
    QTest::addRow("slower than the limit")
        << u"/slow-answer.png"_s
        << ScriptedResponse { .body = png(QSize(8, 8), logoColour), .headerDelay = 1500ms };
    QTest::addRow("a page, not an image")
        << u"/page.html"_s << ScriptedResponse::html(200, "<html>logo</html>");
    QTest::addRow("announced too large") << u"/big-announced.png"_s << oversizedAnswer(300 * 1024);
    ScriptedResponse unannounced = oversizedAnswer(300 * 1024);
    // Without an announced length the loader cannot refuse at the headers and has to count the
    // bytes as they arrive.
    unannounced.contentLength = -1;
    QTest::addRow("too large without a length") << u"/big-unannounced.png"_s << unannounced;
    QTest::addRow("connection closed") << u"/closed.png"_s << ScriptedResponse::closeAtOnce();
}

void TestChannelTiles::failedLogosGiveNoPicture()
{
    QFETCH(QString, path);
    QFETCH(ScriptedResponse, answer);
    m_logos.on("GET", path.toUtf8(), answer);
    const auto logos = loader({ .timeLimit = 500ms, .maxBodyBytes = 200 * 1024 });
    Arrival arrival;
    logos->request(logoUrl(path), QSize(42, 42), arrival.callback());
    QTRY_VERIFY_WITH_TIMEOUT(arrival.image.has_value(), 5000);
    QVERIFY(arrival.image->isNull());
    QCOMPARE(logos->cache().count(), 0);
    // A failure is remembered: asking again is answered at once, without a download.
    const int started = logos->downloadsStarted();
    Arrival again;
    // Ticket 0 means that the callback ran before request() returned and there is nothing to
    // withdraw, so the next line may look at the result without waiting.
    QCOMPARE(logos->request(logoUrl(path), QSize(42, 42), again.callback()), LogoLoader::Ticket(0));
    QVERIFY(again.image && again.image->isNull());
    QCOMPARE(logos->downloadsStarted(), started);
}

void TestChannelTiles::sameLogoSharesOneDownload()
{
    // The delay of 200 ms keeps the first download running while the other two requests come in.
    m_logos.on("GET", "/shared.png", { .body = png(QSize(20, 20), logoColour), .headerDelay = 200ms });
    m_logos.clearRequests();
    const auto logos = loader();
    Arrival first;
    Arrival second;
    Arrival otherSize;
    logos->request(logoUrl(u"/shared.png"_s), QSize(42, 42), first.callback());
    logos->request(logoUrl(u"/shared.png"_s), QSize(42, 42), second.callback());
    logos->request(logoUrl(u"/shared.png"_s), QSize(84, 84), otherSize.callback());
    QTRY_VERIFY(first.image && second.image && otherSize.image);
    QCOMPARE(first.image->size(), QSize(42, 42));
    QCOMPARE(second.image->size(), QSize(42, 42));
    QCOMPARE(otherSize.image->size(), QSize(84, 84));
    // Two and not three: the requests for 42 × 42 join one download, while 84 × 84 has its own, as
    // the size is part of what makes requests equal.
    QCOMPARE(logos->downloadsStarted(), 2);
    QCOMPARE(m_logos.requestCount(), 2);
}

void TestChannelTiles::repeatComesFromTheCache()
{
    m_logos.on("GET", "/repeat.png", pngAnswer());
    m_logos.clearRequests();
    const auto logos = loader();
    Arrival first;
    logos->request(logoUrl(u"/repeat.png"_s), QSize(42, 42), first.callback());
    QTRY_VERIFY(first.image.has_value());
    QVERIFY(!first.image->isNull());
    Arrival repeat;
    // Answered from the cache before request() returns.
    QCOMPARE(
        logos->request(logoUrl(u"/repeat.png"_s), QSize(42, 42), repeat.callback()), LogoLoader::Ticket(0));
    QVERIFY(repeat.image.has_value());
    QCOMPARE(*repeat.image, *first.image);
    QCOMPARE(m_logos.requestCount(), 1);
    QCOMPARE(logos->downloadsStarted(), 1);
}

void TestChannelTiles::cacheStaysWithinItsBound()
{
    m_logos.setHandler([](const RecordedRequest&) { return pngAnswer(QSize(64, 64)); });
    // 42 × 42 × 4 bytes a logo: room for 20 of them.
    const qsizetype bound = 42 * 42 * 4 * 20;
    // The bound comes to 7,056 × 20 = 141,120 bytes.
    const auto logos = loader({ .cacheBytes = bound });
    constexpr int Logos = 60;
    // One after the other, so the order of use is known.
    for (int i = 0; i < Logos; ++i) {
        Arrival arrival;
        logos->request(logoUrl(u"/many/%1.png"_s.arg(i)), QSize(42, 42), arrival.callback());
        QTRY_VERIFY(arrival.image.has_value());
        QVERIFY(logos->cache().bytes() <= bound);
    }
    QVERIFY(logos->cache().peakBytes() <= bound);
    // Equality holds because the bound is a whole multiple of one logo's size; with a remainder
    // the peak would stay below it.
    QCOMPARE(logos->cache().peakBytes(), bound);
    QCOMPARE(logos->cache().count(), 20);
    // The most recent ones stayed; the first went.
    Arrival recent;
    // Of 0 to 59 the last twenty, 40 to 59, are left. 40 is the oldest of them and 39 the last one
    // dropped, so the two requests test both sides of the edge.
    QCOMPARE(logos->request(logoUrl(u"/many/%1.png"_s.arg(Logos - 20)), QSize(42, 42), recent.callback()),
        LogoLoader::Ticket(0));
    Arrival oldest;
    QVERIFY(
        logos->request(logoUrl(u"/many/%1.png"_s.arg(Logos - 21)), QSize(42, 42), oldest.callback()) != 0);
    // The callback writes into oldest, so the answer is awaited before the variable goes.
    QTRY_VERIFY(oldest.image.has_value());
    m_logos.setHandler({});
}

void TestChannelTiles::withdrawnDownloadIsAborted()
{
    m_logos.on("GET", "/silent.png", ScriptedResponse::silent());
    m_logos.on("GET", "/after.png", pngAnswer());
    // With a limit of 20 s, an answer for /after.png within 3 s shows that the withdrawal freed
    // the one slot, not a timeout.
    const auto logos = loader({ .timeLimit = 20s, .maxConcurrentDownloads = 1 });
    Arrival silent;
    const LogoLoader::Ticket ticket
        = logos->request(logoUrl(u"/silent.png"_s), QSize(42, 42), silent.callback());
    QVERIFY(ticket != 0);
    // Queued behind the silent one: only one download runs at a time.
    Arrival after;
    logos->request(logoUrl(u"/after.png"_s), QSize(42, 42), after.callback());
    QTRY_COMPARE(logos->downloadsRunning(), 1);
    logos->withdraw(ticket);
    // The slot is free again long before the time limit, and the next logo comes.
    QTRY_VERIFY_WITH_TIMEOUT(after.image.has_value(), 3000);
    QVERIFY(!after.image->isNull());
    // A withdrawn request gets no callback at all, not even one with a null picture.
    QCOMPARE(silent.calls, 0);
    QCOMPARE(logos->waiting(), 0);

    // Scrolled away and back before the aborted download has ended: the new
    // request gets the logo, not the end of the withdrawn one.
    m_logos.on("GET", "/back.png", { .body = png(QSize(20, 20), logoColour), .headerDelay = 300ms });
    // The 300 ms delay leaves time to withdraw while the download runs. Address and size are the
    // same in both requests, so a loader that matched by them alone could hand the old download's
    // end to the new request.
    const LogoLoader::Ticket away = logos->request(logoUrl(u"/back.png"_s), QSize(42, 42), silent.callback());
    QTRY_COMPARE(logos->downloadsRunning(), 1);
    logos->withdraw(away);
    Arrival back;
    logos->request(logoUrl(u"/back.png"_s), QSize(42, 42), back.callback());
    QTRY_VERIFY_WITH_TIMEOUT(back.image.has_value(), 3000);
    QVERIFY(!back.image->isNull());
    QCOMPARE(silent.calls, 0);
}

// Each address has to survive the way into an image source and back unchanged, including a
// percent-encoded slash, a fragment, a space and a non-ASCII letter.
void TestChannelTiles::imageSourceKeepsTheAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addRow("plain") << u"http://logo.example/a.png"_s;
    QTest::addRow("query and fragment") << u"http://logo.example/a.png?x=1&y=%2F#top"_s;
    QTest::addRow("credentials in the path")
        << u"http://provider.example:8080/images/user-secret/pass-secret/logo.png"_s;
    QTest::addRow("non-ASCII") << u"http://logo.example/kanal ş.png"_s;
}

void TestChannelTiles::imageSourceKeepsTheAddress()
{
    QFETCH(QString, address);
    const QUrl source = LogoImageProvider::sourceFor(address);
    QCOMPARE(source.scheme(), u"image"_s);
    QCOMPARE(source.host(), u"logo"_s);
    // What remains after the provider's prefix is the id, the part the QML engine hands to an
    // image provider.
    const QString id = source.toString().mid(QStringLiteral("image://logo/").size());
    QCOMPARE(LogoImageProvider::addressOf(id), QUrl(address));
    // A QML warning naming the source shows no part of the address.
    QVERIFY(!source.toString().contains(u"secret"_s));
    // No address gives an empty source, so an Image has nothing to request; an id with a character
    // outside the base64 alphabet gives an empty URL.
    QVERIFY(LogoImageProvider::sourceFor(QString()).isEmpty());
    QVERIFY(LogoImageProvider::addressOf(u"not*base64"_s).isEmpty());
}

// ---- tiles ------------------------------------------------------------------

void TestChannelTiles::tileStates()
{
    // These tiles stand on the page itself, outside the lists. The selected one has an amber
    // background, so its texts switch to the dark ink; the plain one lets the page show through
    // and uses light, grey and amber.
    QQuickItem* selected = onPage(u"selectedTile"_s);
    QQuickItem* plain = onPage(u"plainTile"_s);
    QVERIFY(selected && plain);
    const auto colourOf = [](QQuickItem* tile, const QString& name) {
        return findItem(tile, name)->property("color").value<QColor>();
    };
    QCOMPARE(colourOf(selected, u"channelTileBackground"_s), accent);
    QCOMPARE(colourOf(selected, u"channelName"_s), ink);
    QCOMPARE(colourOf(selected, u"channelFavorite"_s), ink);
    // The number is ink at 70 % opacity: colour and alpha are checked apart, and the alpha with a
    // tolerance, since QColor stores it as an integer.
    QCOMPARE(colourOf(selected, u"channelNumber"_s).rgb(), ink.rgb());
    QVERIFY(qAbs(colourOf(selected, u"channelNumber"_s).alphaF() - 0.7) < 0.01);
    QCOMPARE(colourOf(selected, u"qualityBadgeText"_s), ink);
    QVERIFY(findItem(selected, u"channelFullscreen"_s)->isVisible());
    QCOMPARE(findItem(selected, u"focusRingBorder"_s)->property("radius").toReal(), 15.0);

    QCOMPARE(colourOf(plain, u"channelTileBackground"_s).alpha(), 0);
    QCOMPARE(colourOf(plain, u"channelName"_s), primaryText);
    QCOMPARE(colourOf(plain, u"channelFavorite"_s), accent);
    QCOMPARE(colourOf(plain, u"channelNumber"_s), QColor(u"#A1A1AA"_s));
    QCOMPARE(colourOf(plain, u"qualityBadgeText"_s), QColor(u"#A1A1AA"_s));
    QVERIFY(!findItem(plain, u"channelFullscreen"_s)->isVisible());
    QCOMPARE(findItem(plain, u"channelCategory"_s)->property("text").toString(), u"TR · Haber"_s);
    QVERIFY(findItem(plain, u"channelCategory"_s)->isVisible());
    QCOMPARE(findItem(plain, u"channelNumber"_s)->property("text").toString(), u"7"_s);

    // showCategory without a known category, and a known one not asked for: no line.
    QVERIFY(!findItem(onPage(u"unknownCategoryTile"_s), u"channelCategory"_s)->isVisible());
    QVERIFY(!findItem(onPage(u"unknownCategoryTile"_s), u"channelFavorite"_s)->isVisible());
    QVERIFY(!findItem(onPage(u"hiddenCategoryTile"_s), u"channelCategory"_s)->isVisible());
    QVERIFY(!findItem(onPage(u"unknownCategoryTile"_s), u"channelQuality"_s)->isVisible());

    // The ring: white on the selected tile, amber elsewhere.
    QCOMPARE(findItem(selected, u"focusRingBorder"_s)
                 ->parentItem()
                 ->parentItem()
                 ->property("color")
                 .value<QColor>(),
        QColor(Qt::white));
    // The ring's own colour property sits on the item two levels above its border.
    QCOMPARE(
        findItem(plain, u"focusRingBorder"_s)->parentItem()->parentItem()->property("color").value<QColor>(),
        accent);
}

// Both tiles are called "Kategorisiz", and the colour depends on the name alone.
void TestChannelTiles::sameNameSameColour()
{
    QQuickItem* one = findItem(onPage(u"unknownCategoryTile"_s), u"logoFallback"_s);
    QQuickItem* two = findItem(onPage(u"hiddenCategoryTile"_s), u"logoFallback"_s);
    QVERIFY(one->isVisible() && two->isVisible());
    const QColor expected = QColor::fromRgb(QRgb(logoPaletteColour(u"Kategorisiz"_s)));
    QCOMPARE(one->property("color").value<QColor>(), expected);
    QCOMPARE(two->property("color").value<QColor>(), expected);
    // The corner is 24 % of the side of 42, so 10.08.
    QCOMPARE(one->property("radius").toReal(), 42 * 0.24);
    QVERIFY(
        findItem(onPage(u"plainTile"_s), u"logoFallback"_s)->property("color").value<QColor>() != QColor());
}

// Two words give their first letters, a single word its first two, in capitals; a hyphen separates
// words as a space does. A name of punctuation alone gets a question mark.
void TestChannelTiles::initialsOnTheFallback_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::addRow("name with a number") << u"Spor 1"_s << u"S1"_s;
    QTest::addRow("single word") << u"Show"_s << u"SH"_s;
    QTest::addRow("single letter") << u"A"_s << u"A"_s;
    QTest::addRow("only punctuation") << u"+++"_s << u"?"_s;
    QTest::addRow("hyphenated words") << u"Çocuk-Kanalı"_s << u"ÇK"_s;
}

void TestChannelTiles::initialsOnTheFallback()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QQuickItem* tile = tileOf(u"allList"_s, name);
    QVERIFY2(tile, qPrintable(name));
    QQuickItem* text = findItem(tile, u"logoInitials"_s);
    QCOMPARE(text->property("text").toString(), initials);
    // 42 × 0.34 = 14.28, and a pixel size is whole, so 14.
    QCOMPARE(text->property("font").value<QFont>().pixelSize(), int(42 * 0.34));
    QCOMPARE(text->property("color").value<QColor>(), primaryText);
}

void TestChannelTiles::logoFromTheServerIsShown()
{
    QQuickItem* tile = tileOf(u"allList"_s, u"Spor 1"_s);
    QVERIFY(tile);
    QCOMPARE(findItem(tile, u"qualityBadgeText"_s)->property("text").toString(), u"HD"_s);
    QQuickItem* logo = findItem(tile, u"channelLogo"_s);
    QTRY_VERIFY_WITH_TIMEOUT(logo->property("showsPicture").toBool(), 5000);
    QVERIFY(!findItem(logo, u"logoFallback"_s)->isVisible());
    QQuickItem* image = findItem(logo, u"logoImage"_s);
    // Decoded at the logo's side in device pixels, fitted: 120 × 60 becomes 42 × 21.
    const qreal ratio = m_view->devicePixelRatio();
    // At a ratio of 1.5 this would be 63, the width in pixels of the decoded picture.
    QCOMPARE(image->property("implicitWidth").toReal(), std::ceil(42 * ratio));
    // The property can change before the new frame is drawn, so the grab is repeated. At ratio 1
    // at most 42 × 21 = 882 pixels can match; asking for 200 leaves room for edges.
    QTRY_VERIFY(countNear(m_view->grabWindow(), sceneRect(image), logoColour, 8) > 200);
}

// Each name leads to the logo scripted for it in initTestCase, so these rows have to match that
// list.
void TestChannelTiles::failingLogosShowTheFallback_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("dead address") << u"Show"_s;
    QTest::addRow("slower than the limit") << u"A"_s;
    QTest::addRow("not an image") << u"Çocuk-Kanalı"_s;
    QTest::addRow("too large") << u"Belgesel"_s;
    QTest::addRow("no address") << u"+++"_s;
}

void TestChannelTiles::failingLogosShowTheFallback()
{
    QFETCH(QString, name);
    QQuickItem* tile = tileOf(u"allList"_s, name);
    QVERIFY(tile);
    QQuickItem* logo = findItem(tile, u"channelLogo"_s);
    QQuickItem* image = findItem(logo, u"logoImage"_s);
    // Status 2 is Image.Loading. The wait below allows the time limit plus 5 s, 6500 ms, because
    // the slow logo ends only when the loader gives up.
    QQuickItem* fallback = findItem(logo, u"logoFallback"_s);
    // Settled: the image request has ended (Ready, without pixels) or never began.
    QTRY_VERIFY_WITH_TIMEOUT(image->property("status").toInt() != 2, int(TestTimeLimit.count()) + 5000);
    QVERIFY(fallback->isVisible());
    QVERIFY(!findItem(logo, u"logoBox"_s)->isVisible());
    // The request may have ended as Ready, so the missing size is what shows that there is no
    // picture.
    QCOMPARE(image->property("implicitWidth").toReal(), 0.0);
    const QColor colour = fallback->property("color").value<QColor>();
    QCOMPARE(colour, QColor::fromRgb(QRgb(logoPaletteColour(name))));
    // Of 42 × 42 = 1764 pixels at ratio 1, the initials and the rounded corners take some; more
    // than 400 are enough to prove the fill.
    QTRY_VERIFY(countNear(m_view->grabWindow(), sceneRect(fallback), colour.rgb(), 2) > 400);
}

void TestChannelTiles::logoOfAVanishedTileIsNotFetched()
{
    m_logos.on("GET", "/never.png", ScriptedResponse::silent());
    LogoLoader* logos = LogoImageProvider::sharedLoader();
    // Logos of earlier tiles must be settled, or the counts below would include them.
    QCOMPARE(logos->waiting(), 0);
    const qsizetype before = m_logos.requestCount();
    page()->setProperty("transientLogo", logoUrl(u"/never.png"_s).toString());
    QTRY_COMPARE(logos->waiting(), 1);
    QTRY_COMPARE(m_logos.requestCount(), before + 1);
    QVERIFY(findItem(onPage(u"transientTile"_s), u"logoFallback"_s)->isVisible());
    // The tile goes while its logo is on the way: the request and its
    // download are dropped long before the time limit.
    page()->setProperty("transientLogo", QString());
    QTRY_COMPARE_WITH_TIMEOUT(logos->waiting(), 0, int(TestTimeLimit.count()) / 2);
    QTRY_COMPARE_WITH_TIMEOUT(logos->downloadsRunning(), 0, int(TestTimeLimit.count()) / 2);
}

void TestChannelTiles::activation()
{
    QQuickItem* tile = onPage(u"plainTile"_s);
    const int before = page()->property("activations").toInt();
    clickCentre(tile);
    QTRY_COMPARE(page()->property("activations").toInt(), before + 1);
    QCOMPARE(page()->property("lastActivated").toString(), u"fixed-plain"_s);
    // Enter on the focused tile.
    QTRY_VERIFY(findItem(tile, u"channelTileButton"_s)->hasActiveFocus());
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTRY_COMPARE(page()->property("activations").toInt(), before + 2);
}

void TestChannelTiles::arrowKeysMoveTheRing()
{
    QQuickItem* list = onPage(u"allList"_s);
    // From index 0, two presses of Down lead to index 2, the channel "A". Focus is given with the
    // Tab reason, as if it came from the keyboard, since the ring belongs to keyboard use.
    list->setProperty("currentIndex", 0);
    list->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    const auto ringShown = [](QQuickItem* tile) {
        return findItem(tile, u"focusRingFrame"_s)->parentItem()->property("focused").toBool();
    };
    QQuickItem* third = tileOf(u"allList"_s, u"A"_s);
    QTRY_VERIFY(ringShown(third));
    QVERIFY(!ringShown(tileOf(u"allList"_s, u"Spor 1"_s)));
    const QColor ring = findItem(third, u"focusRingBorder"_s)
                            ->property("border")
                            .value<QObject*>()
                            ->property("color")
                            .value<QColor>();
    QCOMPARE(ring, accent);
    // Enter activates the tile the ring is on.
    const int before = page()->property("activations").toInt();
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTRY_COMPARE(page()->property("activations").toInt(), before + 1);
    QCOMPARE(page()->property("lastActivated").toString(), third->property("channelId").toString());
    // A click with the mouse hides the ring.
    clickCentre(tileOf(u"allList"_s, u"Show"_s));
    QTRY_VERIFY(!ringShown(third));
    QVERIFY(!ringShown(tileOf(u"allList"_s, u"Show"_s)));
}

// Waits until the pop-up is fully open, so that the click does not land on a moving entry, and
// until it has gone, so that the next menu can be told from this one.
void TestChannelTiles::chooseFromPopup(const QString& label)
{
    QTRY_VERIFY(popupMenu() && popupMenu()->property("opened").toBool());
    // Entry and inner label carry the same text; the class test picks the entry, which is what
    // takes the click.
    QQuickItem* entry = findFirst(
        popup(),
        [&label](const QQuickItem* item) {
            return item->property("text").toString() == label && item->inherits("QQuickMenuItem");
        },
        true);
    QVERIFY2(entry, qPrintable(label));
    clickCentre(entry);
    QTRY_VERIFY(!popupMenu());
}

void TestChannelTiles::rightClickOpensThePopupAtThePointer()
{
    QQuickItem* tile = tileOf(u"recentList"_s, u"Show"_s);
    QVERIFY(tile);
    // Near the tile's left end, so that the menu fits beside the pointer.
    const QPoint at = tile->mapToScene(QPointF(60, tile->height() / 2 + 5)).toPoint();
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, at);
    QTRY_VERIFY(popupMenu() && popupMenu()->property("opened").toBool());
    // Two pixels of tolerance leave room for rounding, while a menu placed at the tile's corner
    // would still fail.
    const QPointF corner(popupMenu()->property("x").toReal(), popupMenu()->property("y").toReal());
    QVERIFY2(qAbs(corner.x() - at.x()) <= 2 && qAbs(corner.y() - at.y()) <= 2,
        qPrintable(
            u"menu at %1,%2, pointer at %3,%4"_s.arg(corner.x()).arg(corner.y()).arg(at.x()).arg(at.y())));
    // No title in the pop-up; the three actions, the last one red.
    QVERIFY(!findText(popup(), u"Show"_s));
    QVERIFY(findText(popup(), u"İzle"_s));
    QVERIFY(findText(popup(), u"Favorilere ekle"_s));
    QQuickItem* remove = findText(popup(), u"Son izlenenlerden kaldır"_s);
    QVERIFY(remove);
    // The reverse of the search in chooseFromPopup: skips the menu entry and returns the text
    // inside it, whose colour is what the user sees.
    const auto labelOf = [this](const QString& text) {
        return findFirst(
            popup(),
            [&text](const QQuickItem* item) {
                return item->property("text").toString() == text && !item->inherits("QQuickMenuItem");
            },
            true);
    };
    QCOMPARE(labelOf(u"Son izlenenlerden kaldır"_s)->property("color").value<QColor>(), destructive);
    QCOMPARE(labelOf(u"İzle"_s)->property("color").value<QColor>(), primaryText);
    QVERIFY(saveScreenshot(m_view->grabWindow(), u"channel_tile_popup.png"_s));
    // Dismissing it runs nothing.
    const int before = page()->property("activations").toInt();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!popupMenu());
    QCOMPARE(page()->property("activations").toInt(), before);

    // Outside a recent list there is no removal entry.
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, sceneCentre(tileOf(u"allList"_s, u"Show"_s)));
    QTRY_VERIFY(popupMenu() && popupMenu()->property("opened").toBool());
    QVERIFY(!findText(popup(), u"Son izlenenlerden kaldır"_s));
    // The playing tile offers full screen.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!popupMenu());
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, sceneCentre(onPage(u"selectedTile"_s)));
    QTRY_VERIFY(popupMenu() && popupMenu()->property("opened").toBool());
    QVERIFY(findText(popup(), u"Tam ekran izle"_s));
    QVERIFY(findText(popup(), u"Favorilerden çıkar"_s));
    chooseFromPopup(u"Tam ekran izle"_s);
    QTRY_COMPARE(page()->property("activations").toInt(), before + 1);
    QCOMPARE(page()->property("lastActivated").toString(), u"fixed-selected"_s);
}

void TestChannelTiles::longPressOpensTheSheet()
{
    // The button is held until the sheet's title can be seen and only then released, so the
    // release falls on a sheet already showing. The search stands inside the condition, so it is
    // repeated on each try.
    const auto pressLong = [this](QQuickItem* tile) {
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, sceneCentre(tile));
        QQuickItem* sheetTitle = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheetTitle = findVisible(m_view->contentItem(), u"itemMenuTitle"_s)), 3000);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, sceneCentre(tile));
    };
    const int before = page()->property("activations").toInt();
    QQuickItem* tile = tileOf(u"allList"_s, u"Spor 1"_s);
    pressLong(tile);
    QQuickItem* title = findVisible(m_view->contentItem(), u"itemMenuTitle"_s);
    QCOMPARE(title->property("text").toString(), u"Spor 1"_s);
    QQuickItem* subtitle = findItem(title->parentItem(), u"itemMenuSubtitle"_s);
    QVERIFY(subtitle->isVisible());
    // The category is "TR: Spor"; the sheet shows it without the prefix.
    QCOMPARE(subtitle->property("text").toString(), u"Spor"_s);
    QTRY_VERIFY(std::ranges::any_of(menuParts(u"itemMenuSheet"_s),
        [](const QObject* sheet) { return sheet->property("opened").toBool(); }));
    QVERIFY(saveScreenshot(m_view->grabWindow(), u"channel_tile_sheet.png"_s));
    // The long press is no tap.
    QCOMPARE(page()->property("activations").toInt(), before);
    closeMenus();
    // closeMenus() does not wait for sheets; a title still on its way out would be mistaken for
    // that of the next sheet.
    QTRY_VERIFY(!findVisible(m_view->contentItem(), u"itemMenuTitle"_s));

    // Without a category: no subtitle.
    pressLong(onPage(u"unknownCategoryTile"_s));
    title = findVisible(m_view->contentItem(), u"itemMenuTitle"_s);
    QCOMPARE(title->property("text").toString(), u"Kategorisiz"_s);
    QVERIFY(!findItem(title->parentItem(), u"itemMenuSubtitle"_s)->isVisible());
    closeMenus();
    QTRY_VERIFY(!findVisible(m_view->contentItem(), u"itemMenuTitle"_s));
}

// Starts and ends with the channel not a favourite, so later cases find the state unchanged. The
// star is added from one list and removed from the other, and both must follow each time, as both
// tiles show the same channel.
void TestChannelTiles::favoriteFromTheMenuUpdatesEveryTile()
{
    const QString name = u"Show"_s;
    const auto stars = [this, &name] {
        QList<bool> shown;
        for (const QString& list : { u"allList"_s, u"recentList"_s })
            shown.append(findItem(tileOf(list, name), u"channelFavorite"_s)->isVisible());
        return shown;
    };
    QCOMPARE(stars(), (QList<bool> { false, false }));
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, sceneCentre(tileOf(u"allList"_s, name)));
    chooseFromPopup(u"Favorilere ekle"_s);
    QTRY_COMPARE(stars(), (QList<bool> { true, true }));
    QCOMPARE(toastText(), name + u" favorilere eklendi"_s);
    const QString id = tileOf(u"allList"_s, name)->property("channelId").toString();
    QVERIFY(state()->isFavorite(id));

    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, sceneCentre(tileOf(u"recentList"_s, name)));
    QTRY_VERIFY(popupMenu() && popupMenu()->property("opened").toBool());
    QVERIFY(findText(popup(), u"Favorilerden çıkar"_s));
    chooseFromPopup(u"Favorilerden çıkar"_s);
    QTRY_COMPARE(stars(), (QList<bool> { false, false }));
    QCOMPARE(toastText(), u"Favorilerden çıkarıldı"_s);
    QVERIFY(!state()->isFavorite(id));
}

void TestChannelTiles::removeFromRecents()
{
    QQuickItem* tile = tileOf(u"recentList"_s, u"Belgesel"_s);
    const QString id = tile->property("channelId").toString();
    // Puts the channel into the recents first; otherwise the check after the removal would hold
    // with nothing removed.
    state()->rememberChannel(id);
    QVERIFY(state()->live().recentChannelIds().contains(id));
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, sceneCentre(tile));
    chooseFromPopup(u"Son izlenenlerden kaldır"_s);
    QTRY_VERIFY(!state()->live().recentChannelIds().contains(id));
    QCOMPARE(toastText(), u"Son izlenenlerden kaldırıldı"_s);
}

void TestChannelTiles::screenshots()
{
    QTRY_VERIFY_WITH_TIMEOUT(
        findItem(tileOf(u"allList"_s, u"Spor 1"_s), u"channelLogo"_s)->property("showsPicture").toBool(),
        5000);
    QVERIFY(saveScreenshot(m_view->grabWindow(), u"channel_tiles.png"_s));
    // The keyboard ring on a list tile.
    QQuickItem* button = findItem(tileOf(u"allList"_s, u"Show"_s), u"channelTileButton"_s);
    button->forceActiveFocus(Qt::TabFocusReason);
    // Shift alone moves nothing and activates nothing; it is just a key press, after which the
    // ring is awaited.
    QTest::keyClick(m_view.get(), Qt::Key_Shift);
    QTRY_VERIFY(findItem(tileOf(u"allList"_s, u"Show"_s), u"focusRingBorder"_s)
                    ->property("border")
                    .value<QObject*>()
                    ->property("color")
                    .value<QColor>()
                    .alpha()
        > 0);
    QVERIFY(saveScreenshot(m_view->grabWindow(), u"channel_tiles_focused.png"_s));
}

ORVIA_WINDOW_TEST_MAIN(TestChannelTiles)

#include "test_channel_tiles.moc"
