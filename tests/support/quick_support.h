#pragma once

// Finding, looking at and driving items of a real Qt Quick window in tests,
// and starting the real application root in one.

#include "app_main.h"
#include "manual_clock.h"
#include "services/key_value.h"
#include "state/app_state.h"
#include "state/lifecycle.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

// Runs a checking helper and leaves the test when it failed.
#define CHECKED(call)                                                                                        \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

namespace orvia::testing {

// The first item at or below root that matches, depth first. With
// visibleOnly, a hidden item and everything below it are passed over.
template <typename Match> QQuickItem* findFirst(QQuickItem* root, const Match& match, bool visibleOnly)
{
    if (!root || (visibleOnly && !root->isVisible()))
        return nullptr;
    if (match(root))
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findFirst(child, match, visibleOnly))
            return found;
    }
    return nullptr;
}

// The first item at or below root with this objectName.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    return findFirst(
        root, [&name](const QQuickItem* item) { return item->objectName() == name; }, false);
}

// The first visible item at or below root with this objectName.
inline QQuickItem* findVisible(QQuickItem* root, const QString& name)
{
    return findFirst(
        root, [&name](const QQuickItem* item) { return item->objectName() == name; }, true);
}

// The first visible item at or below root whose text property is text.
inline QQuickItem* findText(QQuickItem* root, const QString& text)
{
    return findFirst(
        root, [&text](const QQuickItem* item) { return item->property("text").toString() == text; }, true);
}

// A text from a server or a user with markup in it: rich text would show
// "x" in bold and an image, plain text shows every character.
inline const QString markupText = QStringLiteral("<b>x</b> <img src=\"file:///etc/hosts\"> &amp;");

// The Text item shows text literally: as plain text, as wide as the
// characters themselves are (a rich-text layout would be far narrower).
inline void verifyShownLiterally(const QQuickItem* item, const QString& text)
{
    QVERIFY(item);
    QCOMPARE(item->property("text").toString(), text);
    QCOMPARE(item->property("textFormat").toInt(), 0); // Text.PlainText
    const qreal advance = QFontMetricsF(item->property("font").value<QFont>()).horizontalAdvance(text);
    const qreal drawn = item->property("contentWidth").toReal();
    QVERIFY2(qAbs(drawn - advance) <= 2,
        qPrintable(QStringLiteral("drawn %1 points wide, the characters take %2").arg(drawn).arg(advance)));
}

// The item's rectangle in window pixels.
inline QRect sceneRect(const QQuickItem* item)
{
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal ratio = item->window() ? item->window()->devicePixelRatio() : 1.0;
    return QRect(QPointF(rect.topLeft() * ratio).toPoint(), QPointF(rect.bottomRight() * ratio).toPoint());
}

inline QPoint sceneCentre(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A left click in the middle of the item, in the item's window.
inline void clickCentre(const QQuickItem* item)
{
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, sceneCentre(item));
}

// Pushes the page that the QML expression page gives onto the StackView
// stack and waits until the stack holds depth pages and its transition is
// over: a busy stack takes no input.
inline void pushPage(QQuickItem* stack, const QString& page, int depth)
{
    QVERIFY(stack);
    QQmlExpression push(qmlContext(stack), stack, QStringLiteral("push(%1)").arg(page));
    push.evaluate();
    QVERIFY2(!push.hasError(), qPrintable(push.error().toString()));
    QTRY_COMPARE(stack->property("depth").toInt(), depth);
    QTRY_VERIFY(!stack->property("busy").toBool());
}

// Key events carrying the characters, one press and release each, as a
// keyboard would type them.
inline void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(c), Qt::NoModifier);
    }
}

// The pixels of the area, clipped to the image, for which matches(pixel) holds.
template <typename Match> int countMatching(const QImage& image, const QRect& area, const Match& matches)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (matches(image.pixel(x, y)))
                ++count;
        }
    }
    return count;
}

inline int countPixels(const QImage& image, const QRect& area, QRgb colour)
{
    return countMatching(
        image, area, [colour](QRgb pixel) { return (pixel & 0xFFFFFF) == (colour & 0xFFFFFF); });
}

// Pixels within tolerance of colour in each channel: antialiased text rarely
// hits its colour exactly.
inline int countNear(const QImage& image, const QRect& area, QRgb colour, int tolerance)
{
    return countMatching(image, area, [colour, tolerance](QRgb pixel) {
        return qAbs(qRed(pixel) - qRed(colour)) <= tolerance
            && qAbs(qGreen(pixel) - qGreen(colour)) <= tolerance
            && qAbs(qBlue(pixel) - qBlue(colour)) <= tolerance;
    });
}

// Saves a screenshot as a test artefact; false when it could not be written.
inline bool saveScreenshot(const QImage& image, const QString& directory, const QString& name)
{
    QDir().mkpath(directory);
    return image.save(directory + QLatin1Char('/') + name);
}

#ifdef ORVIA_SCREENSHOT_DIR
// Saves a screenshot into the test's screenshot folder.
inline bool saveScreenshot(const QImage& image, const QString& name)
{
    return saveScreenshot(image, QStringLiteral(ORVIA_SCREENSHOT_DIR), name);
}
#endif

// The real application root in a new view, started as the host starts it.
inline void startApplication(std::unique_ptr<QQuickView>& view)
{
    prepareApplication();
    view = std::make_unique<QQuickView>();
    QVERIFY(startUserInterface(*view));
}

// The same over an application state that talks to the service at
// serviceUrl, keeps its secrets in memory and its preferences in dir's
// "prefs.ini", and reads a clock that moves only when told.
inline void startApplication(std::unique_ptr<QQuickView>& view, const QString& serviceUrl,
    const QTemporaryDir& dir, ApplicationLifecycle& lifecycle)
{
    AppState::Dependencies dependencies;
    dependencies.serviceUrl = serviceUrl;
    dependencies.secureBackend = std::make_shared<MemoryKeyValue>();
    dependencies.prefsPath = dir.filePath(QStringLiteral("prefs.ini"));
    dependencies.clock = std::make_shared<ManualClock>();
    dependencies.lifecycle = &lifecycle;
    AppState::setSharedDependencies(std::move(dependencies));
    startApplication(view);
}

// The body of main() for a test that opens real windows. Without an X
// display it reports itself skipped (77, the tests' SKIP_RETURN_CODE); as in
// the host, the scene graph renders through OpenGL. run(app, argc, argv) is
// called with the application made and returns the exit code.
template <typename Run> int runWindowTest(int argc, char** argv, const Run& run)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs(
            "SKIP: this test opens a real window and needs an X display; run it under xvfb-run\n", stderr);
        return 77;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    return run(app, argc, argv);
}

template <typename Test> int runWindowTest(int argc, char** argv)
{
    return runWindowTest(argc, argv, [](QGuiApplication&, int count, char** arguments) {
        Test test;
        return QTest::qExec(&test, count, arguments);
    });
}

} // namespace orvia::testing

// main() for a test class whose cases open real windows.
#define ORVIA_WINDOW_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return orvia::testing::runWindowTest<TestClass>(argc, argv);                                         \
    }
