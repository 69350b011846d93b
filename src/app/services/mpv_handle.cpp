#include "services/mpv_handle.h"

#include <QThreadPool>

namespace orvia {

MpvHandle adoptMpvHandle(mpv_handle* handle)
{
    return MpvHandle(handle, [](mpv_handle* core) {
        // Nothing else uses the core once the last copy is gone, which is the
        // condition for calling mpv_terminate_destroy from another thread.
        // The global pool waits for its tasks when the application ends.
        QThreadPool::globalInstance()->start([core] { mpv_terminate_destroy(core); });
    });
}

} // namespace orvia
