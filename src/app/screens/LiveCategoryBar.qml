pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The narrow and medium layouts' category bar, scrolling sideways: the
// selection button (opens the category sheet), the quick chips and the sort
// button.
Flickable {
    id: root

    required property LiveSelection selection

    signal sheetRequested

    implicitHeight: 52
    contentWidth: row.width
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    // Keeps the control that has the focus in view: Tab walks the chips
    // past the bar's edge.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            for (let above = root.Window.activeFocusItem; above; above = above.parent) {
                if (above.parent === row) {
                    root.reveal(above);
                    return;
                }
            }
        }
    }

    function reveal(item: Item) {
        const left = item.x;
        const right = item.x + item.width;
        if (left < root.contentX)
            root.contentX = Math.max(0, left - 8);
        else if (right > root.contentX + root.width)
            root.contentX = Math.min(root.contentWidth - root.width, right - root.width + 8);
    }

    Row {
        id: row
        height: root.height
        spacing: 8

        ButtonBase {
            id: selectionButton
            objectName: "selectionButton"
            anchors.verticalCenter: parent.verticalCenter
            text: root.selection.label
            Accessible.description: root.selection.count + " kanal"
            leftPadding: 14
            rightPadding: 10
            topPadding: 8
            bottomPadding: 8
            onClicked: root.sheetRequested()

            contentItem: Row {
                spacing: 8

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "grid_view"
                    size: 18
                    color: Theme.inkOnAccent
                }
                OrviaText {
                    Accessible.ignored: true
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Theme.selectionLabelMaxWidth)
                    text: root.selection.label
                    color: Theme.inkOnAccent
                    font.pixelSize: Theme.bodyMedium.pixelSize
                    font.weight: 700
                    elide: Text.ElideRight
                }
                OrviaText {
                    Accessible.ignored: true
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.selection.count
                    color: Theme.inkOnAccent
                    opacity: 0.6
                    font.pixelSize: Theme.bodyMedium.pixelSize
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "expand_more"
                    size: 18
                    color: Theme.inkOnAccent
                }
            }

            background: Rectangle {
                radius: height / 2
                color: Theme.primaryText
                border.width: selectionButton.keyboardFocus ? 3 : 0
                border.color: Theme.accent
            }
        }

        Repeater {
            model: root.selection.quickChips

            delegate: Chip {
                id: chip

                required property string chipId
                required property string label
                required property string chipIcon

                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                objectName: "quickChip_" + chip.chipId
                text: chip.label
                iconName: chip.chipIcon
                onClicked: AppState.selectCategory(chip.chipId)
            }
        }

        SortButton {
            anchors.verticalCenter: parent.verticalCenter
            selection: root.selection
        }
    }
}
