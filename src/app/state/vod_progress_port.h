#pragma once

#include "services/watch_progress.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orvia {

// What the VOD player needs of the VOD state: the saved progress of an item,
// saving a new one, and whether the list's account has ended. The VOD state
// implements it; tests give the player a fake. GUI thread only.
class VodProgressPort {
public:
    VodProgressPort() = default;
    VodProgressPort(const VodProgressPort&) = delete;
    VodProgressPort& operator=(const VodProgressPort&) = delete;
    virtual ~VodProgressPort() = default;

    virtual std::optional<ProgressEntry> progressOf(const QString& key) const = 0;
    // Stores the entry; observers hear of it only when notify is true (the
    // player saves every ten seconds without redrawing the screens below it).
    virtual QCoro::Task<> saveProgress(ProgressEntry entry, bool notify) = 0;
    virtual bool listExpired() const = 0;

    // The port the VOD player screens use: set once by the VOD state when it
    // is made; null before that.
    static VodProgressPort* forPlayers();
    static void setForPlayers(VodProgressPort* port);
};

} // namespace orvia
