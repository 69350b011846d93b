pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// A list row: optional leading element, title and subtitle, optional trailing
// element. Radius 12; the selected row on the raised surface; keyboard focus
// shows the focus highlight. A disabled row takes no clicks.
ButtonBase {
    id: root

    property Component leading: null
    property Component trailing: null
    property string title
    property string subtitle
    property color subtitleColor: Theme.secondaryText
    property color titleColor: Theme.primaryText
    property int titleWeight: 500
    property bool selected: false

    text: root.title
    Accessible.description: root.subtitle
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    implicitHeight: Math.max(root.subtitle.length > 0 ? 64 : 52, root.implicitContentHeight + root.topPadding + root.bottomPadding)
    opacity: root.enabled ? 1 : 0.5

    contentItem: RowLayout {
        spacing: 12

        ComponentSlot {
            Layout.alignment: Qt.AlignVCenter
            component: root.leading
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            // Title and subtitle are the row's name and description.
            OrviaText {
                objectName: "rowTitle"
                Accessible.ignored: true
                Layout.fillWidth: true
                text: root.title
                color: root.titleColor
                font.pixelSize: Theme.bodyRelaxed.pixelSize
                font.weight: root.titleWeight
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            OrviaText {
                objectName: "rowSubtitle"
                Accessible.ignored: true
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                color: root.subtitleColor
                font.pixelSize: Theme.caption.pixelSize
                lineHeight: 1.35
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }

        ComponentSlot {
            Layout.alignment: Qt.AlignVCenter
            component: root.trailing
        }
    }

    background: Rectangle {
        objectName: "rowBackground"
        radius: Theme.radiusMedium
        color: root.selected ? Theme.raisedSurface : "transparent"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.keyboardFocus ? Theme.focusHighlight : root.hovered || root.down ? Theme.hoverHighlight : "transparent"
        }
    }
}
