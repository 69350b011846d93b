#pragma once

#include "services/mpv_player.h"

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

} // namespace orvia
