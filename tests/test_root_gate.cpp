#include "app_main.h"
#include "core/config.h"
#include "core/orientation.h"
#include "state/app_state.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace orvia;

namespace {

const QString placeholderMessage = QStringLiteral("Uygulama sunucu adresi olmadan derlenmiş.");
const QRgb pageBackground = qRgb(0x0B, 0x0B, 0x0F);
const QRgb accent = qRgb(0xFB, 0xBF, 0x24);
const QRgb inkOnAccent = qRgb(0x18, 0x18, 0x1B);
const QRgb white = qRgb(0xFF, 0xFF, 0xFF);

QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

int countPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
        }
    }
    return count;
}

// Pixels of light text: thin strokes of regular text are antialiased and
// rarely reach the exact text colour.
int countLight(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 0xC0 && qGreen(pixel) > 0xC0 && qBlue(pixel) > 0xC0)
                ++count;
        }
    }
    return count;
}

void saveScreenshot(const QImage& image, const QString& name)
{
    const QString directory = QStringLiteral(ORVIA_SCREENSHOT_DIR);
    QDir().mkpath(directory);
    QVERIFY(image.save(directory + QLatin1Char('/') + name));
}

// One step the gate took: the phase it was told about and the screen it showed.
struct GateStep {
    AppState::Phase phase;
    QString screen;
    bool operator==(const GateStep&) const = default;
};

} // namespace

QT_BEGIN_NAMESPACE
char* toString(const GateStep& step)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(int(step.phase)).arg(step.screen));
}
QT_END_NAMESPACE

// The real QML root in a real window: the start sequence, the splash, the
// error page of a build made without a service address, and its retry.
class TestRootGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowIsSetUp();
    void fatalPageFollowsTheSplash();
    void retryShowsTheSplashAtOnce_data();
    void retryShowsTheSplashAtOnce();
    void normalLeavesOnlyFullScreen();

private:
    QQuickItem* gateScreen() const;
    QString shownScreen() const;
    QRect sceneRect(const QQuickItem* item) const;

    std::unique_ptr<QQuickView> m_view;
    QString m_firstScreen;
    QImage m_splash;
};

QQuickItem* TestRootGate::gateScreen() const
{
    QQuickItem* loader = findItem(m_view->rootObject(), QStringLiteral("gateScreen"));
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

QString TestRootGate::shownScreen() const
{
    const QQuickItem* screen = gateScreen();
    return screen ? screen->objectName() : QString();
}

QRect TestRootGate::sceneRect(const QQuickItem* item) const
{
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal ratio = m_view->devicePixelRatio();
    return QRect(QPointF(rect.topLeft() * ratio).toPoint(), QPointF(rect.bottomRight() * ratio).toPoint());
}

void TestRootGate::initTestCase()
{
    if (!AppConfig::misconfigured())
        QSKIP("this build has a real service address; the gate's error page needs the placeholder build");

    prepareApplication();
    m_view = std::make_unique<QQuickView>();
    QVERIFY(startUserInterface(*m_view));

    // The boot starts from the event loop, so the gate's first screen is the
    // splash. Grab it before the loop runs on.
    m_firstScreen = shownScreen();
    m_splash = m_view->grabWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestRootGate::windowIsSetUp()
{
    QCOMPARE(m_view->title(), QStringLiteral("Orvia"));
    QCOMPARE(m_view->size(), QSize(1280, 800));
    QCOMPARE(m_view->minimumSize(), QSize(900, 600));
    const QPoint screenCentre = m_view->screen()->availableGeometry().center();
    QVERIFY2((m_view->geometry().center() - screenCentre).manhattanLength() <= 2,
        qPrintable(QStringLiteral("window at %1,%2").arg(m_view->x()).arg(m_view->y())));
    QVERIFY(m_view->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

void TestRootGate::fatalPageFollowsTheSplash()
{
    QCOMPARE(m_firstScreen, QStringLiteral("splashScreen"));
    saveScreenshot(m_splash, QStringLiteral("root_gate_splash.png"));
    QVERIFY(!m_splash.isNull());
    const QRect whole = m_splash.rect();
    const QRect centre(whole.center() - QPoint(100, 40), QSize(200, 80));
    QVERIFY2(countPixels(m_splash, whole, pageBackground) > whole.width() * whole.height() * 9 / 10,
        "the splash is the page background");
    QVERIFY2(countPixels(m_splash, centre, accent) > 100, "the brand mark's accent letters are in the centre");
    QVERIFY2(countPixels(m_splash, QRect(0, 0, whole.width(), whole.height() / 3), accent) == 0,
        "nothing but the brand mark is drawn");

    QTRY_COMPARE(shownScreen(), QStringLiteral("fatalScreen"));
    QCOMPARE(AppState::create(nullptr, nullptr)->phase(), AppState::Phase::Fatal);

    QQuickItem* message = findItem(m_view->rootObject(), QStringLiteral("fatalMessage"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), placeholderMessage);
    QQuickItem* button = findItem(m_view->rootObject(), QStringLiteral("retryButton"));
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), QStringLiteral("Tekrar dene"));
    QVERIFY(button->width() >= 48);
    QVERIFY(button->height() >= 52);
    QVERIFY2(button->y() > message->y(), "the button sits below the message");

    const QImage page = m_view->grabWindow();
    saveScreenshot(page, QStringLiteral("root_gate_fatal.png"));
    const QRect buttonArea = sceneRect(button);
    QVERIFY2(countPixels(page, buttonArea, accent) > buttonArea.width() * buttonArea.height() / 2,
        "the button is filled with accent");
    QVERIFY2(countPixels(page, buttonArea, inkOnAccent) > 20, "the button's text is ink-on-accent");
    QVERIFY2(countLight(page, sceneRect(message)) > 100, "the message is drawn");
    QCOMPARE(page.pixel(buttonArea.left() + 1, buttonArea.center().y()) & 0xFFFFFF, accent & 0xFFFFFF);
}

void TestRootGate::retryShowsTheSplashAtOnce_data()
{
    QTest::addColumn<bool>("withKeys");
    QTest::addRow("mouse click") << false;
    QTest::addRow("Tab and Enter") << true;
}

void TestRootGate::retryShowsTheSplashAtOnce()
{
    QFETCH(bool, withKeys);
    QTRY_COMPARE(shownScreen(), QStringLiteral("fatalScreen"));
    QQuickItem* button = findItem(m_view->rootObject(), QStringLiteral("retryButton"));
    QVERIFY(button);

    AppState* state = AppState::create(nullptr, nullptr);
    QList<GateStep> steps;
    const QMetaObject::Connection recording
        = connect(state, &AppState::phaseChanged, this, [&] { steps.append({ state->phase(), shownScreen() }); });
    const QList<GateStep> retried { { AppState::Phase::Booting, QStringLiteral("splashScreen") },
        { AppState::Phase::Fatal, QStringLiteral("fatalScreen") } };

    if (withKeys) {
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QTRY_VERIFY(button->hasActiveFocus());
        QVERIFY(button->property("visualFocus").toBool());
        const QImage focused = m_view->grabWindow();
        saveScreenshot(focused, QStringLiteral("root_gate_fatal_focused.png"));
        const QRect area = sceneRect(button);
        QCOMPARE(focused.pixel(area.left() + 1, area.center().y()) & 0xFFFFFF, white & 0xFFFFFF);
        QCOMPARE(focused.pixel(area.center().x(), area.top() + 1) & 0xFFFFFF, white & 0xFFFFFF);
        QCOMPARE(focused.pixel(area.left() + 5, area.center().y()) & 0xFFFFFF, accent & 0xFFFFFF);

        QTest::keyPress(m_view.get(), Qt::Key_Return);
        QCOMPARE(steps, retried);
        QTest::keyRelease(m_view.get(), Qt::Key_Return);
    } else {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, sceneRect(button).center());
        QCOMPARE(steps, retried);
    }

    QCoreApplication::processEvents();
    QCOMPARE(steps, retried);
    disconnect(recording);
    QCOMPARE(shownScreen(), QStringLiteral("fatalScreen"));
    QQuickItem* message = findItem(m_view->rootObject(), QStringLiteral("fatalMessage"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), placeholderMessage);
}

void TestRootGate::normalLeavesOnlyFullScreen()
{
    const QRect before = m_view->geometry();
    AppOrientation::normal();
    QCOMPARE(m_view->windowStates(), Qt::WindowNoState);
    QCOMPARE(m_view->geometry(), before);

    AppOrientation::fullscreen();
    QTRY_VERIFY(m_view->windowStates().testFlag(Qt::WindowFullScreen));
    AppOrientation::normal();
    QTRY_VERIFY(!m_view->windowStates().testFlag(Qt::WindowFullScreen));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("SKIP: this test opens a real window and needs an X display; run it under xvfb-run\n", stderr);
        return 77;
    }
    // As in the host: the scene graph renders through OpenGL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestRootGate test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_root_gate.moc"
