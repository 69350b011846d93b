#include "app_main.h"
#include "playback_media.h"
#include "services/mpv_player.h"
#include "services/track_prefs.h"
#include "support/quick_support.h"
#include "video_page.h"

#include <QFile>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;

namespace {

constexpr int FrameTimeout = 20000;

// Pixels of the image inside area that are clearly not black.
int litPixels(const QImage& image, const QRect& area)
{
    int lit = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2) {
            const QColor colour = image.pixelColor(x, y);
            lit += (colour.red() + colour.green() + colour.blue()) > 120 ? 1 : 0;
        }
    }
    return lit;
}

int whitePixels(const QImage& image, const QRect& area)
{
    int white = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            white += (colour.red() > 230 && colour.green() > 230 && colour.blue() > 230) ? 1 : 0;
        }
    }
    return white;
}

} // namespace

// The video view in a real window on the OpenGL scene graph: frames reach
// the screen through the render API, a stream opened before the render
// context exists still gets its picture, and the subtitle text is drawn by
// the view.
class TestVideoItem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsFramesAndSubtitles();
    void drawsWithNearestFiltering();
    void disposingThePlayerLeavesTheViewWorking();

private:
    std::unique_ptr<PlaybackMedia> m_media;
    VideoPage m_page;
};

void TestVideoItem::initTestCase()
{
    prepareApplication();
    m_media = std::make_unique<PlaybackMedia>();
    QVERIFY2(m_media->ready(), "ffmpeg could not make the test media");
    QVERIFY(m_page.ready());
}

void TestVideoItem::showsFramesAndSubtitles()
{
    MpvPlayer player(MpvPlayer::VodBufferBytes);
    player.setProperty(u"ao"_s, u"null"_s);
    auto view = m_page.show(player);
    QVERIFY(view);
    // Subtitles chosen before opening, as the application does; opened at
    // once, before the renderer has its render context.
    applyTrackPrefs(player, u"auto"_s, u"en"_s);
    player.open(m_media->twoTrackUrl());
    QTRY_VERIFY_WITH_TIMEOUT(player.videoWidth() > 0, FrameTimeout);

    // The 4:3 picture fills the 640x480 window; testsrc2 is colourful.
    QImage frame;
    const QRect middle(160, 120, 320, 240);
    QTRY_VERIFY_WITH_TIMEOUT(litPixels(frame = view->grabWindow(), middle) > 1000, FrameTimeout);
    // Frames keep coming: the burned-in counter moves on.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 1.5, FrameTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(
        view->grabWindow().copy(0, 0, 200, 80) != frame.copy(0, 0, 200, 80), FrameTimeout);

    QCOMPARE(player.subtitleTracks().size(), 1);
    // Screens read the track lists as values.
    QTRY_COMPARE_WITH_TIMEOUT(player.audioTracks().size(), 2, FrameTimeout);
    QQmlExpression language(view->rootContext(), view->rootObject(), u"player.audioTracks[1].language"_s);
    QCOMPARE(language.evaluate().toString(), u"tur"_s);
    QTRY_COMPARE_WITH_TIMEOUT(player.subtitleText(), u"Merhaba altyazi"_s, FrameTimeout);
    QQuickItem* subtitle = findItem(view->rootObject(), u"subtitleText"_s);
    QVERIFY(subtitle);
    QTRY_VERIFY(subtitle->isVisible());
    const QRect box = sceneRect(subtitle);
    QCOMPARE(box.bottom(), 480 - 24);
    QVERIFY(qAbs(box.center().x() - 320) <= 1);
    QImage withSubtitle;
    QTRY_VERIFY_WITH_TIMEOUT(whitePixels(withSubtitle = view->grabWindow(), box) > 100, FrameTimeout);
    QVERIFY(saveScreenshot(withSubtitle, u"video_item_subtitle.png"_s));

    player.selectSubtitle(0);
    QTRY_VERIFY_WITH_TIMEOUT(!subtitle->isVisible(), FrameTimeout);
}

// Low-quality filtering: the framebuffer has the item's size, so the
// picture is the same and a software GL does a quarter of the texture reads.
void TestVideoItem::drawsWithNearestFiltering()
{
    MpvPlayer player(MpvPlayer::LiveBufferBytes);
    auto view = m_page.show(player);
    QVERIFY(view);
    QQuickItem* video = findItem(view->rootObject(), u"videoItem"_s);
    QVERIFY(video);
    std::atomic<int> filtering { -1 };
    // The texture provider may only be asked on the render thread; during
    // the sync the GUI thread waits. QQuickFramebufferObject's provider is
    // the texture node that draws the picture, and the filtering is the
    // node's.
    connect(
        view.get(), &QQuickWindow::afterSynchronizing, video,
        [video, &filtering] {
            if (auto* node = dynamic_cast<QSGSimpleTextureNode*>(video->textureProvider());
                node && node->texture())
                filtering = int(node->filtering());
        },
        Qt::DirectConnection);
    video->update();
    QTRY_COMPARE_WITH_TIMEOUT(filtering.load(), int(QSGTexture::Nearest), FrameTimeout);
    view.reset();
}

void TestVideoItem::disposingThePlayerLeavesTheViewWorking()
{
    MpvPlayer player(MpvPlayer::LiveBufferBytes);
    player.setProperty(u"ao"_s, u"null"_s);
    auto view = m_page.show(player);
    QVERIFY(view);
    player.open(m_media->hlsUrl());
    QTRY_VERIFY_WITH_TIMEOUT(player.videoWidth() > 0, FrameTimeout);
    player.dispose();
    // The renderer lets go of the core on its next sync; the window goes on drawing.
    QTRY_VERIFY_WITH_TIMEOUT(litPixels(view->grabWindow(), QRect(160, 120, 320, 240)) < 50, FrameTimeout);
    view.reset();
}

ORVIA_WINDOW_TEST_MAIN(TestVideoItem)

#include "test_video_item.moc"
