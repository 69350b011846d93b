import QtQuick
import Orvia

// A quality marker such as a resolution, as a small outlined tag: dark on a
// selected (amber) tile, grey elsewhere.
Rectangle {
    id: root

    property string text
    property bool selected: false

    readonly property color tint: root.selected ? Theme.inkOnAccent : Theme.secondaryText

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    radius: 4
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.6)

    OrviaText {
        id: label
        objectName: "qualityBadgeText"
        anchors.centerIn: parent
        text: root.text
        color: root.tint
        font.pixelSize: Theme.qualityBadge.pixelSize
        font.weight: Theme.qualityBadge.weight
        font.letterSpacing: Theme.qualityBadge.letterSpacing
    }
}
