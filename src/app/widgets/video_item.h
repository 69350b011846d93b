#pragma once

#include "services/mpv_handle.h"
#include "services/mpv_player.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvia {

class RedrawRelay;

// Shows the frames of a player through libmpv's render API, on the OpenGL
// scene graph. The picture fills the item fitted inside it, with black bars
// (libmpv keeps the aspect in a framebuffer of the item's size). GUI thread,
// except handleForRenderer(), which the renderer calls while the GUI thread
// is blocked in the scene-graph sync.
class VideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::MpvPlayer* player READ player WRITE setPlayer NOTIFY playerChanged FINAL)

public:
    explicit VideoItem(QQuickItem* parent = nullptr);
    ~VideoItem() override;

    Renderer* createRenderer() const override;

    MpvPlayer* player() const { return m_player; }
    void setPlayer(MpvPlayer* player);

    MpvHandle handleForRenderer() const;
    // The renderer made its render context for core; the player may open now.
    void rendererReady(const mpv_handle* core);

Q_SIGNALS:
    void playerChanged();

private:
    QPointer<MpvPlayer> m_player;
    std::shared_ptr<RedrawRelay> m_relay;
};

} // namespace orvia
