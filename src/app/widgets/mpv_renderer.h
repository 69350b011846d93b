#pragma once

#include "services/mpv_handle.h"

#include <QQuickFramebufferObject>

#include <memory>

struct mpv_render_context;

namespace orvia {

class RedrawRelay;
class VideoItem;

// Draws a libmpv core's frames into the video item's framebuffer. Lives on
// Qt's render thread: synchronize() runs there while the GUI thread is
// blocked and is the only place that reads the item. The render context is
// created lazily with the GL context current and freed on this thread before
// the renderer lets go of the core.
class MpvRenderer : public QQuickFramebufferObject::Renderer {
public:
    explicit MpvRenderer(std::shared_ptr<RedrawRelay> relay);
    ~MpvRenderer() override;

    void synchronize(QQuickFramebufferObject* item) override;
    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override;
    void render() override;

private:
    void createContext();
    void freeContext();

    std::shared_ptr<RedrawRelay> m_relay;
    MpvHandle m_handle;
    mpv_render_context* m_context = nullptr;
    // Valid only within one synchronize/createFramebufferObject pass, while
    // the GUI thread waits.
    VideoItem* m_item = nullptr;
};

} // namespace orvia
