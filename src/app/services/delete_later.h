#pragma once

#include <QObject>

namespace orvia {

// Owns a QObject and hands it to the event loop for deletion. A network reply
// (or its manager), a keychain job: their finished signal, which resumes the
// coroutine that owns them, can come from inside their own code (an abort or
// a time-out), and Qt goes on using the object after it.
struct DeleteLater {
    void operator()(QObject* object) const
    {
        if (object)
            object->deleteLater();
    }
};

} // namespace orvia
