/*
 * Keeps one process-wide, non-owning pointer to the progress port used by the player screens.
 */
#include "vod_progress_port.h"

namespace orvia {

namespace {
VodProgressPort* playersPort = nullptr;
}

VodProgressPort* VodProgressPort::forPlayers()
{
    return playersPort;
}

void VodProgressPort::setForPlayers(VodProgressPort* port)
{
    playersPort = port;
}

} // namespace orvia
