pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// The tooltip of the look: overlay surface, radius 8, 12-point primary text,
// shown after half a second.
ToolTip {
    id: root

    delay: 500
    padding: 8
    leftPadding: 10
    rightPadding: 10

    contentItem: OrviaText {
        text: root.text
        color: Theme.primaryText
        font.pixelSize: Theme.bodySmall.pixelSize
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        color: Theme.overlaySurface
        radius: Theme.radiusSmall
    }
}
