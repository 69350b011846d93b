pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The group of a category as a small rounded label. Without a text it is an
// empty gap of the same width, so that the names after it stay aligned.
Rectangle {
    id: root

    property string text

    implicitWidth: Theme.pickerBadgeWidth
    implicitHeight: 20
    radius: Theme.radiusBadge
    color: root.text.length > 0 ? Theme.raisedSurface : "transparent"
    Accessible.ignored: root.text.length === 0

    OrviaText {
        objectName: "groupBadgeText"
        anchors.fill: parent
        visible: root.text.length > 0
        text: root.text
        color: Theme.secondaryText
        font: Theme.badge
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
