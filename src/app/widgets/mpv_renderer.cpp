/*
 * Draws libmpv's video into a Qt Quick framebuffer through OpenGL. synchronize() takes the item's
 * current core and, when it has changed, drops the old render context and asks for a new
 * framebuffer. createFramebufferObject() then builds a context for that core, and render() draws
 * with it, or paints opaque black while there is none.
 */
#include "widgets/mpv_renderer.h"

#include "core/logging.h"
#include "widgets/redraw_relay.h"
#include "widgets/video_item.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QtGui/qguiapplication_platform.h>

#include <mpv/render_gl.h>

#include <utility>

namespace orvia {

namespace {

// libmpv looks up OpenGL functions through this, so the answer depends on the context current on
// the calling thread; without one, every lookup gives null.
void* glProcAddress(void* /*context*/, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// Null on any platform but xcb, and createContext() then passes no display.
void* x11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

MpvRenderer::MpvRenderer(std::shared_ptr<RedrawRelay> relay)
    : m_relay(std::move(relay))
{
}

MpvRenderer::~MpvRenderer()
{
    freeContext();
}

void MpvRenderer::synchronize(QQuickFramebufferObject* item)
{
    m_item = static_cast<VideoItem*>(item);
    MpvHandle handle = m_item->handleForRenderer();
    if (handle == m_handle)
        return;
    // Must come before the assignment: it frees the context while m_handle still holds the old
    // core, and it also resets m_handle, which would lose a new one.
    freeContext();
    m_handle = std::move(handle);
    // A new core needs a new render context, made where the FBO is made.
    if (m_handle)
        invalidateFramebufferObject();
}

QOpenGLFramebufferObject* MpvRenderer::createFramebufferObject(const QSize& size)
{
    // A resize comes here too and keeps the existing context. After a failed creation m_context is
    // still null, so the next new framebuffer tries again.
    if (m_handle && !m_context)
        createContext();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    return new QOpenGLFramebufferObject(size, format);
}

void MpvRenderer::createContext()
{
    mpv_opengl_init_params glInit { &glProcAddress, nullptr };
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] {
        { MPV_RENDER_PARAM_API_TYPE, apiType },
        { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit },
        { MPV_RENDER_PARAM_INVALID, nullptr },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    // The third entry is a slot for the display. Left INVALID, it ends the list there; once
    // filled, the fourth entry ends it.
    if (void* display = x11Display())
        params[2] = { MPV_RENDER_PARAM_X11_DISPLAY, display };
    if (const int status = mpv_render_context_create(&m_context, m_handle.get(), params); status < 0) {
        qCCritical(lcMpv) << "the render context could not be created:" << mpv_error_string(status);
        m_context = nullptr;
        return;
    }
    // libmpv gets a raw pointer. m_relay keeps the relay alive until the destructor body has freed
    // the context, because members are destroyed only after it.
    mpv_render_context_set_update_callback(m_context, &RedrawRelay::onMpvUpdate, m_relay.get());
    // Queued: the item tells its player on the GUI thread, for this core only.
    QMetaObject::invokeMethod(
        m_item, [item = m_item, core = m_handle.get()] { item->rendererReady(core); }, Qt::QueuedConnection);
}

void MpvRenderer::freeContext()
{
    if (m_context) {
        // After this returns libmpv calls the update callback no more.
        mpv_render_context_free(m_context);
        m_context = nullptr;
    }
    m_handle.reset();
}

void MpvRenderer::render()
{
    QOpenGLFramebufferObject* fbo = framebufferObject();
    if (!m_context) {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    mpv_opengl_fbo target { static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0 };
    // Qt 6 framebuffers need no flip (the Qt 5 habit turns the picture upside down).
    int flipY = 0;
    // Never sleep until the frame is due: that would stall the whole scene.
    int blockForTargetTime = 0;
    mpv_render_param params[] {
        { MPV_RENDER_PARAM_OPENGL_FBO, &target },
        { MPV_RENDER_PARAM_FLIP_Y, &flipY },
        { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    if (const int status = mpv_render_context_render(m_context, params); status < 0)
        qCWarning(lcMpv) << "rendering a frame failed:" << mpv_error_string(status);
    // Drawing by libmpv changes OpenGL state that Qt Quick's own rendering relies on, so it is
    // reset before the scene goes on.
    QQuickOpenGLUtils::resetOpenGLState();
}

} // namespace orvia
