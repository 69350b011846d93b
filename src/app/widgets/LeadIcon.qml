pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The leading icon of a picker row: a 20-point icon centred in a 32-point-wide box.
Item {
    id: root

    property string iconName
    property color color: Theme.secondaryText

    implicitWidth: 32
    implicitHeight: 32

    Icon {
        anchors.centerIn: parent
        name: root.iconName
        size: 20
        color: root.color
    }
}
