#include "widgets/video_item.h"

#include "core/logging.h"
#include "widgets/mpv_renderer.h"
#include "widgets/redraw_relay.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace orvia {

VideoItem::VideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent)
    , m_relay(std::make_shared<RedrawRelay>(this))
{
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        qCCritical(lcMpv) << "the video item needs the OpenGL scene graph; no picture will show";
    // The framebuffer always has the item's size, so libmpv does the fitting.
    setMirrorVertically(false);
    // Low-quality filtering, as every video view has. The framebuffer maps
    // onto the item pixel for pixel, so linear filtering would give the same
    // picture at four texture reads a pixel, which a software GL (llvmpipe)
    // pays for on every frame.
    setSmooth(false);
}

VideoItem::~VideoItem()
{
    m_relay->detach();
}

QQuickFramebufferObject::Renderer* VideoItem::createRenderer() const
{
    return new MpvRenderer(m_relay);
}

void VideoItem::setPlayer(MpvPlayer* player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player) {
        m_player->attachVideoOutput();
        // A disposed player's core must be let go by the renderer too.
        connect(m_player, &MpvPlayer::released, this, &QQuickItem::update);
    }
    update();
    Q_EMIT playerChanged();
}

MpvHandle VideoItem::handleForRenderer() const
{
    return m_player ? m_player->handle() : MpvHandle();
}

void VideoItem::rendererReady(const mpv_handle* core)
{
    if (m_player && m_player->handle().get() == core)
        m_player->videoOutputReady();
}

} // namespace orvia
