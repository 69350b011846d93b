#pragma once

#include <QNetworkReply>

#include <memory>

namespace orvia {

// Owns a network reply and hands it to the event loop for deletion. A reply
// must not be deleted at once: its finished signal, which resumes the
// coroutine that owns it, can come from inside the reply's own code (an abort
// or a transfer time-out), and Qt goes on using the reply after it.
struct DeleteReplyLater {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteReplyLater>;

} // namespace orvia
