#include "widgets/redraw_relay.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QQuickItem>

namespace orvia {

void RedrawRelay::detach()
{
    const QMutexLocker locker(&m_lock);
    m_item = nullptr;
}

void RedrawRelay::requestRedraw()
{
    const QMutexLocker locker(&m_lock);
    // A posted call to an object that is destroyed later is discarded with it.
    if (m_item)
        QMetaObject::invokeMethod(m_item, &QQuickItem::update, Qt::QueuedConnection);
}

void RedrawRelay::onMpvUpdate(void* context)
{
    static_cast<RedrawRelay*>(context)->requestRedraw();
}

} // namespace orvia
