import QtQuick
import Orvia

// A VOD player launcher that only counts what it was asked to play.
VodPlayerLauncher {
    id: root
    objectName: "recordingLauncher"

    property int opened: 0
    property real lastStart: -1

    function open(items: var, start: real) {
        root.opened += 1;
        root.lastStart = start;
    }
}
