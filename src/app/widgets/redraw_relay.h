#pragma once

#include <QMutex>
#include <QPointer>

class QQuickItem;

namespace orvia {

// Carries libmpv's "a new frame is ready" from its render thread to the video
// item on the GUI thread. Shared by the item and its renderer: the renderer
// hands it to libmpv as callback data and outlives the callback (it frees the
// render context first); the item detaches itself before it goes, and the
// lock keeps it alive while a request is being posted.
class RedrawRelay {
public:
    explicit RedrawRelay(QQuickItem* item)
        : m_item(item)
    {
    }

    // GUI thread, from the item's destructor.
    void detach();
    // Any thread: posts update() to the item when it still exists.
    void requestRedraw();
    // The libmpv update callback; context is a RedrawRelay.
    static void onMpvUpdate(void* context);

private:
    QMutex m_lock;
    QQuickItem* m_item; // guarded by m_lock
};

} // namespace orvia
