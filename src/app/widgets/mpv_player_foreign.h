#pragma once

#include "services/mpv_player.h"
#include "services/mpv_track.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace orvia {

// Makes the player known to QML as a type, for properties that hold one;
// players are created by C++ only.
struct MpvPlayerForeign {
    Q_GADGET
    QML_FOREIGN(orvia::MpvPlayer)
    QML_NAMED_ELEMENT(MpvPlayer)
    QML_UNCREATABLE("Players are created by C++.")
};

// The tracks of a player as QML reads them (track.id, track.title, track.language).
struct MpvTrackForeign {
    Q_GADGET
    QML_FOREIGN(orvia::MpvTrack)
    QML_VALUE_TYPE(mpvTrack)
};

} // namespace orvia
