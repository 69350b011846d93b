#pragma once

#include <QNetworkReply>

#include <memory>

namespace orvia {

// Owns a QObject and hands it to the event loop for deletion. A network reply
// (or its manager) must not be deleted at once: its finished signal, which
// resumes the coroutine that owns it, can come from inside the reply's own
// code (an abort or a transfer time-out), and Qt goes on using the reply
// after it.
struct DeleteLater {
    void operator()(QObject* object) const
    {
        if (object)
            object->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

} // namespace orvia
