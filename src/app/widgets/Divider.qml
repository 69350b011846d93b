import QtQuick
import Orvia

// A 1-point line in the divider colour; horizontal unless vertical is set.
Rectangle {
    id: root

    property bool vertical: false

    implicitWidth: root.vertical ? 1 : 0
    implicitHeight: root.vertical ? 0 : 1
    color: Theme.divider
    Accessible.ignored: true
}
