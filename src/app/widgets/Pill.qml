pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A small label on a fully rounded background.
Rectangle {
    id: root

    property string text
    property color background: Theme.raisedSurface
    property color textColor: Theme.primaryText

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: root.background
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    OrviaText {
        id: label
        Accessible.ignored: true
        anchors.centerIn: parent
        text: root.text
        color: root.textColor
        font.pixelSize: Theme.bodySmall.pixelSize
        font.weight: 700
        maximumLineCount: 1
    }
}
