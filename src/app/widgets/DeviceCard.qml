pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// The device code and key as two copyable cells of equal height: the code
// takes the remaining width, the key 130 points. A tap (or Enter) copies the
// value and says so for 4 seconds.
RowLayout {
    id: root
    objectName: "deviceCard"

    property string deviceCode
    property string deviceKey

    spacing: 10

    component Cell: ButtonBase {
        id: cell

        required property string label
        required property string value
        property color valueColor: Theme.primaryText
        property real valueSpacing: 0
        property string valueName

        Layout.fillHeight: true
        padding: 14
        implicitHeight: 84
        Accessible.name: cell.label
        Accessible.description: cell.value
        onClicked: {
            PlaylistActions.copyText(cell.value);
            Toasts.show(cell.label + " kopyalandı", 4000);
        }

        contentItem: ColumnLayout {
            spacing: 6

            // Label and value are the cell's name and description.
            OrviaText {
                Layout.fillWidth: true
                Accessible.ignored: true
                text: cell.label.toUpperCase()
                color: Theme.mutedText
                font.pixelSize: Theme.labelSmall.pixelSize
                font.weight: 600
                font.letterSpacing: 1.2
                elide: Text.ElideRight
            }

            OrviaText {
                objectName: cell.valueName
                Accessible.ignored: true
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                text: cell.value
                color: cell.valueColor
                font.family: "monospace"
                font.pixelSize: Theme.headlineSmall.pixelSize
                font.weight: 700
                font.letterSpacing: cell.valueSpacing
                wrapMode: Text.NoWrap
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                verticalAlignment: Text.AlignVCenter
            }
        }

        background: Rectangle {
            radius: Theme.radiusMedium
            color: Theme.cardSurface
            border.width: 1
            border.color: Theme.outline

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: cell.keyboardFocus ? Theme.focusHighlight : cell.hovered || cell.down ? Theme.hoverHighlight : "transparent"
            }
        }
    }

    Cell {
        objectName: "deviceCodeCell"
        Layout.fillWidth: true
        label: "Cihaz ID"
        value: root.deviceCode.length > 0 ? root.deviceCode : "—"
        valueName: "deviceCode"
    }

    Cell {
        objectName: "deviceKeyCell"
        Layout.preferredWidth: 130
        label: "Anahtar"
        value: root.deviceKey.length > 0 ? root.deviceKey : "—"
        valueName: "deviceKey"
        valueColor: Theme.accent
        valueSpacing: 2
    }
}
