/*
 * Checks poster cards from the plain rules up to pixels on screen. A loopback server is scripted
 * first, then one window loads a QML page that later cases share; they find items by object name,
 * drive them with simulated input, and read back properties, page counters or a grabbed image.
 * Because the page, the picture cache, keyboard focus and the counters carry over from case to
 * case, checks on counters compare against a value read just before the action. The records built
 * during set-up feed both the rule cases and the home row.
 */
#include "app_main.h"
#include "core/poster_metrics.h"
#include "core/poster_palette.h"
#include "core/poster_subtitle.h"
#include "fixture_http_server.h"
#include "quick_support.h"
#include "state/poster_list_model.h"
#include "widgets/focus_mode.h"
#include "widgets/poster_image_provider.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace orvia::testing;

namespace {

// Expected on the filled part of the progress bar, on the favourite star and on the border of the
// focus ring.
const QColor accent(u"#FBBF24"_s);
const QColor primaryText(u"#F4F4F5"_s);
// The colour of the fixture pictures: far from every colour of the look.
const QRgb pictureColour = qRgb(0x00, 0xC0, 0xFF);
// Two other times derive from this one: the slow picture's headers come after 1500 + 1500 = 3000
// ms, and the failure case waits up to 1500 + 5000 = 6500 ms. A picture wrongly let through after
// 3000 ms would thus still arrive within that wait and be noticed.
constexpr auto TestTimeLimit = 1500ms;

QByteArray encoded(QSize size, const char* format)
{
    // RGB32 has no transparency, so each pixel is opaque and can be compared with the fill colour
    // after decoding.
    QImage image(size, QImage::Format_RGB32);
    image.fill(pictureColour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the type from, so the format has to be named. The bytes
    // land in the array that the buffer points to, which must outlive the buffer.
    image.save(&buffer, format);
    return bytes;
}

// The status is left at its default. The content type is passed separately from the format, so the
// caller has to keep the two in agreement.
ScriptedResponse imageAnswer(QSize size, const char* format, const QByteArray& type)
{
    return { .headers = { { "Content-Type", type } }, .body = encoded(size, format) };
}

QColor colourOf(const QQuickItem* item)
{
    return item->property("color").value<QColor>();
}

// A movie or series record over texts that live as long as the process.
struct Records {
    // The pool is handed by address to each record that fillRow() builds. The class declares this
    // struct before the vectors of records, so it is destroyed after them.
    TextPool pool;
    QByteArray texts[4] { "Yeşil Vadi (2019)", "Gece Yarısı", "http://poster.example/a.jpg", "Kayıp Şehir" };
    Text text(int i) const
    {
        // The view refers to the bytes of the array without copying them, and its length counts
        // UTF-8 bytes, not letters. The array must therefore neither change nor go away while such
        // a view is in use.
        return Text(std::string_view(texts[i].constData(), std::size_t(texts[i].size())));
    }
};

} // namespace

// Posters: the colour rule, the card height, the row subtitle and the list
// model on their own; the picture, the card and the home row in a real
// window, with pictures from a loopback server through the poster pipeline.
class TestPosters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in the order they are declared, and this one before all others. Even
    // the rule cases need it: rowPostersOfRecords() and modelKeepsRowsOfTheSameItems() read the
    // records that fillRow() adds from here.
    void initTestCase();
    void init();

    // Rules.
    void tintIsStable_data();
    void tintIsStable();
    void cardHeight_data();
    void cardHeight();
    void rowSubtitle_data();
    void rowSubtitle();
    void rowPostersOfRecords();
    void modelKeepsRowsOfTheSameItems();

    // In the window.
    void placeholderWithoutAddress();
    void sameTitleSameColour();
    void failedPicturesKeepThePlaceholder_data();
    void failedPicturesKeepThePlaceholder();
    void pictureDecodedAt360Wide_data();
    void pictureDecodedAt360Wide();
    void cachedPosterShowsAtOnce();
    void progressBar();
    void favouriteStar();
    void heightForFromQml();
    void secondaryActions();
    void enterActivatesWithTheRing();
    void rowCardsAndPress();
    void screenshots();

private:
    // Null until the page has loaded, which is why initTestCase() checks the view's status before
    // it uses this.
    QQuickItem* page() const { return m_view->rootObject(); }
    QQuickItem* card(const QString& name) const { return findItem(page(), name); }
    QQuickItem* picturePart(const QString& cardName, const QString& part) const
    {
        // Searched in two steps because the cards repeat the same part names: the card is unique
        // by name, and the part is then looked up only inside that card's image.
        return findItem(findItem(card(cardName), u"posterImage"_s), part);
    }
    void fillRow();
    // A new PosterImage for the address, made by the page now.
    QQuickItem* makePoster(const QString& url) const
    {
        QVariant made;
        // Called directly on the page's own thread, so the new item is returned before the event
        // loop runs again; cachedPosterShowsAtOnce() depends on that. The cases that call this
        // delete the item themselves.
        QMetaObject::invokeMethod(page(), "makePoster", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, url));
        return qvariant_cast<QQuickItem*>(made);
    }

    // Declared before the view, so it is destroyed after it and still exists while the page and
    // its posters are torn down.
    FixtureHttpServer m_server;
    std::unique_ptr<QQuickView> m_view;
    PosterListModel m_rowModel;
    Records m_records;
    std::vector<Movie> m_movies;
    std::vector<Series> m_series;
};

void TestPosters::initTestCase()
{
    m_server.on("GET", "/good.png", imageAnswer(QSize(600, 900), "PNG", "image/png"));
    m_server.on("GET", "/small.jpg", imageAnswer(QSize(120, 180), "JPEG", "image/jpeg"));
    m_server.on("GET", "/wide.jpg", imageAnswer(QSize(1000, 500), "JPEG", "image/jpeg"));
    m_server.on("GET", "/error.png", { .status = 500, .body = "broken" });
    // The body is a valid picture, so only the delay can make this request fail. A limit that was
    // not applied would show up as a loaded picture.
    m_server.on(
        "GET", "/slow.png", { .body = encoded(QSize(20, 30), "PNG"), .headerDelay = TestTimeLimit + 1500ms });
    // A successful status with a body that is no picture: here the failure has to come from
    // decoding, not from the answer's status as with the error picture.
    m_server.on("GET", "/page.png", ScriptedResponse::html(200, "<html><body>Yok</body></html>"));

    prepareApplication();
    // Set before the page exists, so that no poster can ask for a picture under another limit.
    PosterImageProvider::setSharedLimits({ .timeLimit = TestTimeLimit });
    m_view = std::make_unique<QQuickView>();
    // The import path and the image provider have to be in place before setSource(), since loading
    // the page resolves its imports and may already request images.
    m_view->engine()->addImportPath(u"qrc:/"_s);
    PosterImageProvider::install(*m_view->engine());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(1240, 720);
    m_view->setSource(QUrl::fromLocalFile(QStringLiteral(ORVIA_POSTER_PAGES) + u"/PostersPage.qml"_s));
    // value(0) yields an empty error when the list is empty, so building the message cannot index
    // past the end.
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    page()->setProperty("rowModel", QVariant::fromValue(&m_rowModel));
    // The addresses come from the running server, so the page cannot hold them as constants and
    // gets them once it has loaded.
    page()->setProperty("goodUrl", m_server.url(u"/good.png"_s).toString());
    page()->setProperty("jpegUrl", m_server.url(u"/small.jpg"_s).toString());
    page()->setProperty("errorUrl", m_server.url(u"/error.png"_s).toString());
    page()->setProperty("slowUrl", m_server.url(u"/slow.png"_s).toString());
    page()->setProperty("pageUrl", m_server.url(u"/page.png"_s).toString());
    fillRow();
}

void TestPosters::init()
{
    // A warning of the QML engine (a failed binding, a type error) fails the case.
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/|PostersPage"_s));
}

void TestPosters::fillRow()
{
    // The movie is given no release year of its own; its name ends in "(2019)", and
    // rowPostersOfRecords() expects that to become the title "Yeşil Vadi" and the subtitle "2019".
    Movie::Fields movie;
    movie.streamId = 201;
    movie.name = m_records.text(0);
    movie.poster = m_records.text(2);
    m_movies.emplace_back(movie, &m_records.pool);
    Series::Fields withYear;
    withYear.seriesId = 301;
    withYear.name = m_records.text(1);
    withYear.releaseYear = 2011;
    m_series.emplace_back(withYear, &m_records.pool);
    Series::Fields withoutYear;
    withoutYear.seriesId = 302;
    withoutYear.name = m_records.text(3);
    m_series.emplace_back(withoutYear, &m_records.pool);
    std::vector<PosterEntry> entries { rowPosterOf(m_movies[0]), rowPosterOf(m_series[0]),
        rowPosterOf(m_series[1]) };
    // Only the row's entry is pointed at the loopback server. The movie record keeps its original
    // poster address, which rowPostersOfRecords() compares later.
    entries[0].image = m_server.url(u"/wide.jpg"_s).toString();
    m_rowModel.setEntries(std::move(entries));
}

// ---- rules --------------------------------------------------------------------

void TestPosters::tintIsStable_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // FNV-1a over the UTF-16 code units and the MurmurHash3 finaliser, modulo
    // 8, and each channel at 45 %, worked out independently of the code.
    QTest::addRow("one letter") << u"A"_s << u"#3D3420"_s << u"#1B170E"_s;
    QTest::addRow("two words") << u"Kurtlar Vadisi"_s << u"#1F3B4D"_s << u"#0E1B23"_s;
    QTest::addRow("turkish letters") << u"Ölümlü Dünya"_s << u"#243B2E"_s << u"#101B15"_s;
    QTest::addRow("punctuation") << u"Dune: Çöl Gezegeni"_s << u"#452238"_s << u"#1F0F19"_s;
    QTest::addRow("dotless i") << u"Gece Yarısı"_s << u"#3B2A4F"_s << u"#1B1324"_s;
    QTest::addRow("shares a colour") << u"Yeşil Vadi"_s << u"#2B2F4A"_s << u"#131521"_s;
    QTest::addRow("with the one above") << u"Kanal D"_s << u"#2B2F4A"_s << u"#131521"_s;
}

void TestPosters::tintIsStable()
{
    QFETCH(QString, title);
    QFETCH(QString, start);
    QFETCH(QString, end);
    // fromRgb() ignores the alpha bits and makes the colour opaque, so the comparison covers red,
    // green and blue only.
    QCOMPARE(QColor::fromRgb(QRgb(tintFor(title))), QColor(start));
    QCOMPARE(QColor::fromRgb(QRgb(tintEnd(tintFor(title)))), QColor(end));
}

void TestPosters::cardHeight_data()
{
    QTest::addColumn<double>("textScale");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // The picture is 2:3, so 150 wide gives 225 high. Add 8 for spacing and one line each of 13
    // and 12 pixel text at line height 1.35, 17.55 + 16.2, for 266.75. At 112 wide the picture is
    // 168 high and the sum 209.75. The text scale enlarges the two lines but not the 8.
    QTest::addRow("grid cell") << 1.0 << 150.0 << 266.75;
    QTest::addRow("row card") << 1.0 << 112.0 << 209.75;
    QTest::addRow("larger text") << 1.5 << 150.0 << 225.0 + 8 + 13 * 1.5 * 1.35 + 12 * 1.5 * 1.35;
}

void TestPosters::cardHeight()
{
    QFETCH(double, textScale);
    QFETCH(double, width);
    QFETCH(double, height);
    // The text lines add fractions that binary floating point cannot hold exactly, so the sum is
    // compared with a relative tolerance.
    QVERIFY(qFuzzyCompare(posterCardHeight(textScale, width), height));
}

void TestPosters::rowSubtitle_data()
{
    QTest::addColumn<std::optional<int>>("year");
    QTest::addColumn<bool>("isSeries");
    QTest::addColumn<QString>("subtitle");
    QTest::addRow("movie with a year") << std::optional<int>(2019) << false << u"2019"_s;
    QTest::addRow("movie without a year") << std::optional<int>() << false << QString();
    QTest::addRow("series with a year") << std::optional<int>(2011) << true << u"2011 · Dizi"_s;
    QTest::addRow("series without a year") << std::optional<int>() << true << u"Dizi"_s;
}

void TestPosters::rowSubtitle()
{
    QFETCH(std::optional<int>, year);
    QFETCH(bool, isSeries);
    QFETCH(QString, subtitle);
    QCOMPARE(posterRowSubtitle(year, isSeries), subtitle);
}

void TestPosters::rowPostersOfRecords()
{
    const PosterEntry movie = rowPosterOf(m_movies[0]);
    QCOMPARE(movie.itemId, u"m201"_s);
    QCOMPARE(movie.kind, PosterKind::Movie);
    QCOMPARE(movie.title, u"Yeşil Vadi"_s);
    QCOMPARE(movie.subtitle, u"2019"_s);
    QCOMPARE(movie.image, u"http://poster.example/a.jpg"_s);
    // A fresh entry reports -1 for its progress, which keeps "no progress known" apart from a real
    // progress of 0.
    QCOMPARE(movie.progress, -1.0);
    QVERIFY(!movie.favorite);
    const PosterEntry series = rowPosterOf(m_series[0]);
    QCOMPARE(series.itemId, u"s301"_s);
    QCOMPARE(series.kind, PosterKind::Series);
    QCOMPARE(series.subtitle, u"2011 · Dizi"_s);
    QVERIFY(series.image.isEmpty());
    QCOMPARE(rowPosterOf(m_series[1]).subtitle, u"Dizi"_s);
}

void TestPosters::modelKeepsRowsOfTheSameItems()
{
    PosterListModel model;
    // Checks the model's own consistency whenever it signals a change, and reports a breach as a
    // failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy counts(&model, &PosterListModel::countChanged);
    const std::vector<PosterEntry> first { rowPosterOf(m_movies[0]), rowPosterOf(m_series[0]) };
    model.setEntries(first);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(model.data(model.index(1), PosterListModel::KindRole).toInt(), int(PosterListModel::Series));
    QCOMPARE(model.data(model.index(0), PosterListModel::ProgressRole).toDouble(), -1.0);
    // An equal list: nothing.
    model.setEntries(first);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changes.count(), 0);
    // The same items with a new mark: the row stays and reports the role.
    std::vector<PosterEntry> marked = first;
    marked[1].favorite = true;
    marked[1].progress = 0.25;
    model.setEntries(marked);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 1);
    // The third argument of dataChanged is the list of roles. Both its contents and its order are
    // compared, so progress has to come before favourite, and roles that did not change must be
    // absent.
    QCOMPARE(changes.at(0).at(2).value<QList<int>>(),
        (QList<int> { PosterListModel::ProgressRole, PosterListModel::FavoriteRole }));
    QVERIFY(model.data(model.index(1), PosterListModel::FavoriteRole).toBool());
    // Other items, or another order: a reset.
    model.setEntries({ marked[1], marked[0] });
    QCOMPARE(resets.count(), 2);
    // Swapping two rows resets the model but leaves two entries, so countChanged stays silent. The
    // single series set next brings the count from 2 to 1, and the signal fires a second time.
    QCOMPARE(counts.count(), 1);
    model.setSeries(std::vector<const Series*> { &m_series[1] });
    QCOMPARE(resets.count(), 3);
    QCOMPARE(counts.count(), 2);
    QCOMPARE(model.data(model.index(0), PosterListModel::SubtitleRole).toString(), u"Dizi"_s);
}

// ---- in the window ----------------------------------------------------------

void TestPosters::placeholderWithoutAddress()
{
    QQuickItem* placeholder = picturePart(u"plainCard"_s, u"posterPlaceholder"_s);
    QVERIFY(placeholder->isVisible());
    QVERIFY(!picturePart(u"plainCard"_s, u"posterPicture"_s)->isVisible());
    QQuickItem* title = picturePart(u"plainCard"_s, u"posterPlaceholderTitle"_s);
    QCOMPARE(title->property("text").toString(), u"Kurtlar Vadisi"_s);
    QCOMPARE(colourOf(title), primaryText);
    const QFont font = title->property("font").value<QFont>();
    QCOMPARE(font.pixelSize(), 15);
    QCOMPARE(font.weight(), QFont::ExtraBold);
    QCOMPARE(title->property("maximumLineCount").toInt(), 4);
    QCOMPARE(title->property("lineHeight").toReal(), 1.15);
    // Bottom-left, 10 points in.
    QQuickItem* box = findItem(card(u"plainCard"_s), u"posterImage"_s);
    // The title's lower left corner in the coordinates of the picture box; in a box 225 high it
    // has to be at (10, 215).
    const QPointF corner = title->mapToItem(box, QPointF(0, title->height()));
    QCOMPARE(corner, QPointF(10, box->height() - 10));
    // On screen: the gradient's first colour at the top-left, the darker one bottom-right.
    const QImage shot = m_view->grabWindow();
    const QRect area = sceneRect(box);
    // Sampled 12 pixels in to stay clear of the rounded corner, where the gradient has already
    // moved a little from its first colour; hence the tolerance of 6. Scene positions are used
    // directly as pixel positions, which assumes one image pixel per scene unit.
    const QColor topLeft = shot.pixelColor(area.topLeft() + QPoint(12, 12));
    const QColor bottomRight = shot.pixelColor(area.bottomRight() - QPoint(3, 3));
    const QColor start(u"#1F3B4D"_s);
    QVERIFY2(qAbs(topLeft.red() - start.red()) <= 6 && qAbs(topLeft.blue() - start.blue()) <= 6,
        qPrintable(topLeft.name()));
    // Blue runs from 77 at the start of the gradient to 35 at its end, a fall of 42, so asking for
    // more than 20 leaves room for sampling short of both ends.
    QVERIFY2(bottomRight.blue() < topLeft.blue() - 20, qPrintable(bottomRight.name()));
    // The rounded corner: the page shows through at the very corner.
    QCOMPARE(shot.pixelColor(area.topLeft() + QPoint(1, 1)).name(), u"#0b0b0f"_s);
}

void TestPosters::sameTitleSameColour()
{
    const auto stopColours = [](QQuickItem* poster) {
        QQuickItem* placeholder = findItem(poster, u"posterPlaceholder"_s);
        return QList<QColor> { placeholder->property("startColor").value<QColor>(),
            placeholder->property("endColor").value<QColor>() };
    };
    const QList<QColor> expected { QColor(u"#243B2E"_s), QColor(u"#101B15"_s) };
    QCOMPARE(stopColours(findItem(card(u"progressCard"_s), u"posterImage"_s)), expected);
    // Another poster of the same title, made later, has the same colours.
    QQuickItem* again = makePoster(QString());
    QVERIFY(again);
    // The title is set after the item was made, so the colours also have to follow a change of
    // title and not just its first value.
    again->setProperty("title", u"Ölümlü Dünya"_s);
    QCOMPARE(stopColours(again), expected);
    again->deleteLater();
}

void TestPosters::failedPicturesKeepThePlaceholder_data()
{
    QTest::addColumn<QString>("cardName");
    QTest::addRow("error answer") << u"errorCard"_s;
    QTest::addRow("slower than the limit") << u"slowCard"_s;
    QTest::addRow("not an image") << u"pageCard"_s;
}

void TestPosters::failedPicturesKeepThePlaceholder()
{
    QFETCH(QString, cardName);
    QQuickItem* picture = picturePart(cardName, u"posterPicture"_s);
    QQuickItem* placeholder = picturePart(cardName, u"posterPlaceholder"_s);
    // The placeholder while it loads, and after the request has ended without pixels.
    QVERIFY(placeholder->isVisible());
    // Status 1 is Image.Ready: a failed request is expected to end as a ready image without
    // pixels, not as Image.Error. The status alone therefore does not tell success from failure,
    // and the implicit width of 0 checked next does.
    QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() == 1, int(TestTimeLimit.count()) + 5000);
    QCOMPARE(picture->property("implicitWidth").toReal(), 0.0);
    QVERIFY(placeholder->isVisible());
    QVERIFY(!picture->isVisible());
}

void TestPosters::pictureDecodedAt360Wide_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("decoded");
    // The width is always brought to 360 and the height follows the proportions: 900 * 360 / 600 =
    // 540, 180 * 360 / 120 = 540 and 500 * 360 / 1000 = 180. Small pictures are enlarged by the
    // same rule.
    QTest::addRow("large PNG shrinks") << u"/good.png"_s << QSize(360, 540);
    QTest::addRow("small JPEG grows") << u"/small.jpg"_s << QSize(360, 540);
    QTest::addRow("wide JPEG") << u"/wide.jpg"_s << QSize(360, 180);
}

void TestPosters::pictureDecodedAt360Wide()
{
    QFETCH(QString, path);
    QFETCH(QSize, decoded);
    const QString url = m_server.url(path).toString();
    QQuickItem* poster = makePoster(url);
    QVERIFY(poster);
    QTRY_VERIFY_WITH_TIMEOUT(poster->property("showsPicture").toBool(), 5000);
    QQuickItem* picture = findItem(poster, u"posterPicture"_s);
    QCOMPARE(QSize(picture->property("implicitWidth").toInt(), picture->property("implicitHeight").toInt()),
        decoded);
    // The decoded picture is looked up by address together with the requested size, so the lookup
    // has to use the provider's own request size to find what the poster loaded.
    QCOMPARE(
        PosterImageProvider::sharedLoader()->cached(QUrl(url), PosterImageProvider::requestSize()).size(),
        decoded);
    QVERIFY(!findItem(poster, u"posterPlaceholder"_s)->isVisible());
    // Scaled to cover: the picture fills the whole box whatever its
    // proportions (all but the rounded corners), cropping what overflows.
    const auto covered = [this, poster] {
        const QImage shot = m_view->grabWindow();
        const QRect area = sceneRect(poster).intersected(shot.rect());
        // JPEG does not keep colours exactly, so pixels near the fixture colour count as well. The
        // area is first cut to the window, since pixels outside it were never grabbed.
        return countNear(shot, area, pictureColour, 12) > area.width() * area.height() * 95 / 100;
    };
    QTRY_VERIFY(covered());
    // Deleted at once rather than with deleteLater(), so that it has left the scene before the
    // next data row makes its own poster and grabs the window.
    delete poster;
}

void TestPosters::cachedPosterShowsAtOnce()
{
    const QString url = m_server.url(u"/good.png"_s).toString();
    QQuickItem* shown = findItem(card(u"pictureCard"_s), u"posterImage"_s);
    QTRY_VERIFY_WITH_TIMEOUT(shown->property("showsPicture").toBool(), 5000);
    // Taken only after the page's card shows its picture, so that its request is already included
    // and any increase would come from the new poster.
    const qsizetype requests = m_server.requestCount();
    QQuickItem* poster = makePoster(url);
    QVERIFY(poster);
    // Before the event loop has run once: the picture, no placeholder.
    QVERIFY(poster->property("showsPicture").toBool());
    QVERIFY(!findItem(poster, u"posterPlaceholder"_s)->isVisible());
    QCOMPARE(findItem(poster, u"posterPicture"_s)->property("implicitWidth").toInt(), 360);
    QCOMPARE(m_server.requestCount(), requests);
    poster->deleteLater();
    // Read from the pixmap reader's thread, the cache answers the same.
    QVariant made;
    QMetaObject::invokeMethod(page(), "makeCacheReader", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, url));
    QQuickItem* reader = qvariant_cast<QQuickItem*>(made);
    QVERIFY(reader);
    QTRY_COMPARE(reader->property("status").toInt(), 1); // Image.Ready
    // A failed load would also reach status 1, but with a width of 0; the width of 360 proves that
    // pixels came back.
    QCOMPARE(reader->property("implicitWidth").toInt(), 360);
    reader->deleteLater();
}

void TestPosters::progressBar()
{
    QQuickItem* track = findItem(card(u"progressCard"_s), u"posterProgressTrack"_s);
    QQuickItem* value = findItem(card(u"progressCard"_s), u"posterProgressValue"_s);
    QQuickItem* box = findItem(card(u"progressCard"_s), u"posterImage"_s);
    QVERIFY(track->isVisible());
    QCOMPARE(track->height(), 4.0);
    QCOMPARE(track->width(), box->width());
    // The track's lower edge, mapped into the picture box, has to meet the bottom of the box
    // exactly.
    QCOMPARE(track->mapToItem(box, QPointF(0, track->height())).y(), box->height());
    QCOMPARE(value->width(), box->width() / 2);
    QCOMPARE(colourOf(value), accent);
    QCOMPARE(colourOf(track), QColor::fromRgbF(0, 0, 0, 0.54));
    // A progress of zero hides the whole track, just like a card without any progress, instead of
    // showing an empty bar.
    QVERIFY(!findItem(card(u"zeroProgressCard"_s), u"posterProgressTrack"_s)->isVisible());
    QVERIFY(!findItem(card(u"plainCard"_s), u"posterProgressTrack"_s)->isVisible());
}

void TestPosters::favouriteStar()
{
    // This card's picture request fails, so the star lies over the placeholder, whose darkening by
    // the shadow can be measured.
    QQuickItem* star = findItem(card(u"errorCard"_s), u"posterFavoriteStar"_s);
    QVERIFY(star->isVisible());
    QVERIFY(findItem(card(u"errorCard"_s), u"posterFavoriteShadow"_s)->isVisible());
    QQuickItem* box = findItem(card(u"errorCard"_s), u"posterImage"_s);
    const QPointF topRight = star->mapToItem(box, QPointF(star->width(), 0));
    QCOMPARE(topRight, QPointF(box->width() - 6, 6));
    QCOMPARE(star->width(), 20.0);
    QVERIFY(!findItem(card(u"plainCard"_s), u"posterFavorite"_s)->isVisible());
    // Accent pixels where the star is drawn, and the shadow darkening the
    // placeholder just beside the star's points.
    const QImage shot = m_view->grabWindow();
    QVERIFY(countNear(shot, sceneRect(star), accent.rgb(), 24) > 40);
    const QRect starArea = sceneRect(star);
    // One pixel below the star's box, where only the shadow can reach. The other sample is two
    // star sizes to the left and down, beyond the shadow, and gives the undarkened placeholder to
    // compare with.
    const QColor beside = shot.pixelColor(starArea.center() + QPoint(0, starArea.height() / 2 + 1));
    const QColor away
        = shot.pixelColor(starArea.center() + QPoint(-starArea.width() * 2, starArea.height() * 2));
    QVERIFY2(beside.lightness() < away.lightness(), qPrintable(beside.name() + u" "_s + away.name()));
}

void TestPosters::heightForFromQml()
{
    QQuickItem* plain = card(u"plainCard"_s);
    double height = 0;
    // Asks through the QML method for the size that cardHeight() tests in C++; both have to give
    // 266.75, and the card on the page has to have that height too.
    QMetaObject::invokeMethod(
        plain, "heightFor", Q_RETURN_ARG(double, height), Q_ARG(double, 1.0), Q_ARG(double, 150.0));
    QCOMPARE(height, 266.75);
    QCOMPARE(plain->height(), 266.75);
    QQuickItem* box = findItem(plain, u"posterImage"_s);
    QCOMPARE(box->height(), 225.0);
    QQuickItem* title = findItem(plain, u"posterCardTitle"_s);
    // The title starts 6 below the picture: 225 + 6 = 231.
    QCOMPARE(title->mapToItem(plain, QPointF()).y(), 231.0);
    QCOMPARE(title->property("font").value<QFont>().pixelSize(), 13);
    QCOMPARE(title->property("font").value<QFont>().weight(), QFont::DemiBold);
    QQuickItem* subtitle = findItem(plain, u"posterCardSubtitle"_s);
    QCOMPARE(subtitle->property("font").value<QFont>().pixelSize(), 12);
    QCOMPARE(colourOf(subtitle), QColor(u"#A1A1AA"_s));
}

void TestPosters::secondaryActions()
{
    const auto pressLong = [this](QQuickItem* target) {
        // The spy exists before the press so that the signal cannot be missed. It listens to the
        // button inside the card, which reports a hold with or without a secondary action; for the
        // plain card this proves that the press really was long enough. The signal is named as
        // text because the button is known here only as a QQuickItem.
        QSignalSpy held(findItem(target, u"posterCardButton"_s), SIGNAL(pressAndHold()));
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, sceneCentre(target));
        QVERIFY(held.wait(3000));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, sceneCentre(target));
    };
    // Without a secondary action: neither a right click nor a long press does anything.
    QQuickItem* plain = card(u"plainCard"_s);
    const int calls = page()->property("secondaryCalls").toInt();
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, sceneCentre(plain));
    pressLong(plain);
    QCOMPARE(page()->property("secondaryCalls").toInt(), calls);

    // With one: a right click passes where the pointer was, a long press nothing.
    QQuickItem* withMenu = card(u"progressCard"_s);
    // The point is mapped to the scene and rounded to whole pixels for the click. The page has to
    // report exactly (40, 70) back in the card's own coordinates, which holds as long as the card
    // sits at whole pixels.
    const QPoint at = withMenu->mapToScene(QPointF(40, 70)).toPoint();
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, at);
    QTRY_COMPARE(page()->property("secondaryCalls").toInt(), calls + 1);
    QVERIFY(page()->property("lastHadPosition").toBool());
    QCOMPARE(page()->property("lastPosition").toPointF(), QPointF(40, 70));
    const int activations = page()->property("activations").toInt();
    pressLong(withMenu);
    QTRY_COMPARE(page()->property("secondaryCalls").toInt(), calls + 2);
    QVERIFY(!page()->property("lastHadPosition").toBool());
    // The long press is no tap.
    QCOMPARE(page()->property("activations").toInt(), activations);
}

void TestPosters::enterActivatesWithTheRing()
{
    QQuickItem* target = card(u"zeroProgressCard"_s);
    const int before = page()->property("activations").toInt();
    // The click has to come first: it gives the button focus while the input mode is pointer, the
    // state in which the ring must stay hidden. Shift then changes the mode without activating
    // anything, so only Return accounts for the second activation.
    clickCentre(target);
    QTRY_COMPARE(page()->property("activations").toInt(), before + 1);
    QQuickItem* ring = target->property("ring").value<QQuickItem*>();
    // Pointer input: focus, but no ring.
    QVERIFY(findItem(target, u"posterCardButton"_s)->hasActiveFocus());
    QVERIFY(!ring->property("focused").toBool());
    // A key press switches to keyboard mode: the ring shows and the card grows.
    QTest::keyClick(m_view.get(), Qt::Key_Shift);
    QTRY_VERIFY(ring->property("focused").toBool());
    QQuickItem* frame = findItem(ring, u"focusRingFrame"_s);
    // Retried because the card grows over time; the screenshot below is taken only once the full
    // scale is reached.
    QTRY_COMPARE(frame->scale(), 1.06);
    QQuickItem* border = findItem(ring, u"focusRingBorder"_s);
    // The border is a grouped QML property and is read as an object first, then its colour from
    // that object.
    QCOMPARE(border->property("border").value<QObject*>()->property("color").value<QColor>(), accent);
    QCOMPARE(border->property("radius").toReal(), 13.0);
    QVERIFY(saveScreenshot(m_view->grabWindow(), u"poster_card_focused.png"_s));
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTRY_COMPARE(page()->property("activations").toInt(), before + 2);
    QCOMPARE(page()->property("lastActivated").toString(), u"zeroProgressCard"_s);
    // Focus moves on: the ring leaves and the card shrinks back.
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QTRY_VERIFY(!ring->property("focused").toBool());
    // Waiting for the shrink to end also keeps a half-scaled card out of the cases that follow.
    QTRY_COMPARE(frame->scale(), 1.0);
}

void TestPosters::rowCardsAndPress()
{
    QQuickItem* row = findItem(page(), u"homeRow"_s);
    QCOMPARE(row->height(), 222.0);
    QCOMPARE(row->property("leftMargin").toReal(), 16.0);
    QCOMPARE(row->property("spacing").toReal(), 12.0);
    QQuickItem* movie = nullptr;
    // The row creates its cards on its own schedule, so the first one is looked up repeatedly. The
    // extra parentheses keep the assignment a single macro argument, and the found card stays in
    // the variable.
    QTRY_VERIFY((movie = findItem(row, u"posterRowCard_m201"_s)));
    QCOMPARE(movie->width(), 112.0);
    QCOMPARE(findItem(movie, u"posterCardTitle"_s)->property("text").toString(), u"Yeşil Vadi"_s);
    QCOMPARE(findItem(movie, u"posterCardSubtitle"_s)->property("text").toString(), u"2019"_s);
    QQuickItem* series = findItem(row, u"posterRowCard_s302"_s);
    QCOMPARE(findItem(series, u"posterCardSubtitle"_s)->property("text").toString(), u"Dizi"_s);
    QCOMPARE(findItem(findItem(row, u"posterRowCard_s301"_s), u"posterCardSubtitle"_s)
                 ->property("text")
                 .toString(),
        u"2011 · Dizi"_s);
    QVERIFY(!findItem(series, u"posterFavorite"_s)->isVisible());
    QVERIFY(!findItem(series, u"posterProgressTrack"_s)->isVisible());
    QVERIFY(!series->property("secondaryEnabled").toBool());
    // The third card starts after the left margin and two cards with their gaps, 16 + 2 * 124 =
    // 264, measured with the row not scrolled.
    QCOMPARE(series->mapToItem(row, QPointF()).x(), 16.0 + 2 * (112 + 12));
    clickCentre(series);
    QTRY_COMPARE(page()->property("rowActivatedId").toString(), u"s302"_s);
    QCOMPARE(page()->property("rowActivatedKind").toInt(), int(PosterListModel::Series));
    clickCentre(movie);
    QTRY_COMPARE(page()->property("rowActivatedId").toString(), u"m201"_s);
    QCOMPARE(page()->property("rowActivatedKind").toInt(), int(PosterListModel::Movie));
}

void TestPosters::screenshots()
{
    // Both pictures load in the background; without these waits the saved image could show
    // placeholders in their place.
    QTRY_VERIFY_WITH_TIMEOUT(
        findItem(card(u"pictureCard"_s), u"posterImage"_s)->property("showsPicture").toBool(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(findItem(findItem(page(), u"posterRowCard_m201"_s), u"posterImage"_s)
                                 ->property("showsPicture")
                                 .toBool(),
        5000);
    // No card is still shrinking back from a focus ring.
    QTRY_VERIFY(std::ranges::all_of(page()->findChildren<QQuickItem*>(u"focusRingFrame"_s),
        [](const QQuickItem* frame) { return frame->scale() == 1.0; }));
    QVERIFY(saveScreenshot(m_view->grabWindow(), u"poster_cards.png"_s));
}

// The class uses Q_OBJECT in a source file rather than a header, so the moc result has to be
// included here, after the class definition.
ORVIA_WINDOW_TEST_MAIN(TestPosters)

#include "test_posters.moc"
