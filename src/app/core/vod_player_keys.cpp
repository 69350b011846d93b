/*
 * Maps a key to a player action in two switches with the auto-repeat check between them. A key's
 * place before or after that check decides whether holding it repeats the action, so a new key has
 * to go into the matching switch.
 */
#include "core/vod_player_keys.h"

#include <Qt>

namespace orvia {

namespace {

using Kind = VodPlayerKeyAction::Kind;

constexpr int MediaWindSeconds = 30;
constexpr int ArrowSeconds = 10;

VodPlayerKeyAction seek(int seconds)
{
    return { Kind::Seek, seconds };
}

} // namespace

VodPlayerKeyAction vodPlayerKeyAction(int key, bool isAutoRepeat)
{
    switch (key) {
    case Qt::Key_AudioForward:
        return seek(+MediaWindSeconds);
    case Qt::Key_AudioRewind:
        return seek(-MediaWindSeconds);
    case Qt::Key_Left:
        return seek(-ArrowSeconds);
    case Qt::Key_Right:
        return seek(+ArrowSeconds);
    default:
        break;
    }
    if (isAutoRepeat)
        return {};
    switch (key) {
    case Qt::Key_Escape:
        return { Kind::Close };
    // Return is the main Enter key, Enter the one of the numeric pad.
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // The separate play and pause keys act like Enter; only the combined key gives PlayPause.
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
        return { Kind::Activate };
    case Qt::Key_MediaTogglePlayPause:
        return { Kind::PlayPause };
    case Qt::Key_Up:
    case Qt::Key_Down:
        return { Kind::Reveal };
    default:
        return {};
    }
}

} // namespace orvia
