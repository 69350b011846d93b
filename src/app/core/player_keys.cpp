/*
 * Matches a key in two passes: the zapping keys first, for presses and repeats alike, then the
 * one-shot keys once repeats have been turned away.
 */
#include "core/player_keys.h"

#include <Qt>

namespace orvia {

PlayerKeyAction playerKeyAction(int key, bool isAutoRepeat)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_ChannelDown:
        return PlayerKeyAction::Previous;
    case Qt::Key_Down:
    case Qt::Key_ChannelUp:
        return PlayerKeyAction::Next;
    default:
        break;
    }
    // The place of this test decides what repeats: a key listed above it acts on every repeat, one
    // listed below only on the press.
    if (isAutoRepeat)
        return PlayerKeyAction::None;
    switch (key) {
    case Qt::Key_Escape:
        return PlayerKeyAction::Close;
    // Return is the main Enter key, Enter the one of the numeric pad.
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PlayerKeyAction::Activate;
    case Qt::Key_Menu:
    case Qt::Key_Info:
        return PlayerKeyAction::Tracks;
    case Qt::Key_Left:
    case Qt::Key_Right:
        return PlayerKeyAction::Reveal;
    default:
        return PlayerKeyAction::None;
    }
}

} // namespace orvia
