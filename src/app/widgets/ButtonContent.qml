pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The inside of a button: an optional icon or progress circle, then the text,
// centred; the text is elided when the button is narrower than its content.
Item {
    id: root

    property string text
    property string iconName
    property bool busy: false
    property color color
    property font font

    readonly property bool showsLead: root.busy || root.iconName.length > 0
    readonly property real leadWidth: root.showsLead ? 20 + row.spacing : 0

    implicitWidth: root.leadWidth + label.implicitWidth
    implicitHeight: Math.max(20, label.implicitHeight)

    Component {
        id: busyComponent

        ProgressCircle {
            objectName: "busyIndicator"
            size: 18
            color: root.color
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        // Made only while busy: most buttons never are.
        ComponentSlot {
            anchors.verticalCenter: parent.verticalCenter
            component: root.busy ? busyComponent : null
        }

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.busy && root.iconName.length > 0
            name: root.iconName
            size: 20
            color: root.color
        }

        OrviaText {
            id: label
            // The button carries the text as its name.
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(label.implicitWidth, root.width - root.leadWidth)
            visible: root.text.length > 0
            text: root.text
            font: root.font
            color: root.color
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
