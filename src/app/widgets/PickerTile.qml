pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// One row of the category picker, 44 points high: an amber bar at the left
// edge while selected (growing in), the leading icon or group badge, the
// title on one line (bold when selected) and the count at the right, on the
// raised surface when selected, with the amber focus ring. A secondary click
// asks for the menu at the pointer, a long press or the menu key for the
// menu without a position. Tab, Backtab, Up and Down ask the list around it
// to move the focus: only the list knows the order of its rows.
FocusRing {
    id: root

    property string title
    property int count: 0
    property bool selected: false
    // The leading icon; without one the badge leads (an empty badge is a gap).
    property string iconName
    property color iconColor: Theme.secondaryText
    property string badge
    // Whether the row has a menu at all.
    property bool hasMenu: false
    readonly property ButtonBase button: button

    signal tapped()
    // At (x, y) of the row.
    signal menuRequested(real x, real y)
    signal menuSheetRequested()
    // Tab, Backtab, Up or Down on the row; the list around it must move the focus.
    signal focusMoveRequested(bool forward)

    radius: Theme.radiusPickerRow
    color: Theme.accent
    implicitHeight: Theme.pickerRowHeight

    ButtonBase {
        id: button
        objectName: "pickerTileButton"

        text: root.title
        Accessible.description: String(root.count)
        Accessible.checkable: true
        Accessible.checked: root.selected
        implicitHeight: Theme.pickerRowHeight
        leftPadding: 12
        rightPadding: 14

        onClicked: root.tapped()
        onPressAndHold: if (root.hasMenu) root.menuSheetRequested()

        Keys.onMenuPressed: if (root.hasMenu) root.menuSheetRequested()
        // Shift+Tab arrives as Backtab from a keyboard, as Tab with Shift when synthesised.
        Keys.onTabPressed: (event) => root.focusMoveRequested(!(event.modifiers & Qt.ShiftModifier))
        Keys.onBacktabPressed: root.focusMoveRequested(false)
        Keys.onUpPressed: root.focusMoveRequested(false)
        Keys.onDownPressed: root.focusMoveRequested(true)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            enabled: root.hasMenu
            onClicked: (mouse) => root.menuRequested(mouse.x, mouse.y)
        }

        contentItem: RowLayout {
            spacing: 10

            Item {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32

                LeadIcon {
                    anchors.centerIn: parent
                    visible: root.iconName.length > 0
                    iconName: root.iconName
                    color: root.iconColor
                }

                GroupBadge {
                    objectName: "groupBadge"
                    anchors.centerIn: parent
                    visible: root.iconName.length === 0
                    text: root.badge
                }
            }

            OrviaText {
                objectName: "pickerTileTitle"
                Accessible.ignored: true
                Layout.fillWidth: true
                text: root.title
                color: Theme.primaryText
                font.pixelSize: Theme.bodyMedium.pixelSize
                font.weight: root.selected ? 700 : 400
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            OrviaText {
                objectName: "pickerTileCount"
                Accessible.ignored: true
                text: String(root.count)
                color: root.selected ? Theme.primaryText : Theme.secondaryText
                font.pixelSize: Theme.caption.pixelSize
            }
        }

        background: Rectangle {
            objectName: "pickerTileBackground"
            radius: Theme.radiusPickerRow
            color: root.selected ? Theme.raisedSurface : "transparent"

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: button.hovered || button.down ? Theme.hoverHighlight : "transparent"
            }

            Rectangle {
                objectName: "pickerSelectionBar"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.pickerBarWidth
                height: root.selected ? parent.height - 16 : 0
                visible: height > 0
                radius: width / 2
                color: Theme.accent

                Behavior on height {
                    NumberAnimation {
                        duration: Theme.pickerBarDuration
                        easing.type: Easing.OutCubic
                    }
                }
            }
        }
    }
}
