pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// The strip above the grid: the category button (it opens the category
// sheet) and the shortcut chips of the selections that have something.
Flickable {
    id: root
    objectName: "vodCategoryBar"

    required property VodBrowserFlow flow

    signal sheetRequested

    implicitHeight: 52
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    RowLayout {
        id: row
        height: root.height
        spacing: 8

        ButtonBase {
            id: categoryButton
            objectName: "categoryButton"
            Layout.alignment: Qt.AlignVCenter
            text: root.flow.categoryLabel + "  " + root.flow.categoryCount
            leftPadding: 14
            rightPadding: 10
            topPadding: 8
            bottomPadding: 8
            onClicked: root.sheetRequested()

            background: Rectangle {
                radius: height / 2
                color: Theme.primaryText
                border.width: categoryButton.keyboardFocus ? 2 : 0
                border.color: Theme.accent
            }

            contentItem: RowLayout {
                spacing: 6

                Icon {
                    name: "grid_view"
                    size: 18
                    color: Theme.inkOnAccent
                    Accessible.ignored: true
                }
                OrviaText {
                    objectName: "categoryLabel"
                    Layout.maximumWidth: 170
                    elide: Text.ElideRight
                    font: Theme.labelLarge
                    color: Theme.inkOnAccent
                    text: root.flow.categoryLabel
                    Accessible.ignored: true
                }
                OrviaText {
                    objectName: "categoryCount"
                    font: Theme.labelLarge
                    color: Theme.inkOnAccent
                    opacity: 0.6
                    text: "  " + root.flow.categoryCount
                    Accessible.ignored: true
                }
                Icon {
                    name: "expand_more"
                    size: 18
                    color: Theme.inkOnAccent
                    Accessible.ignored: true
                }
            }
        }

        Repeater {
            model: root.flow.shortcuts

            Chip {
                id: chip
                required property string chipId
                required property string label
                required property string chipIcon
                objectName: "shortcut_" + chip.chipId
                Layout.alignment: Qt.AlignVCenter
                text: chip.label
                onClicked: root.flow.select(chip.chipId)

                // The favourites' star stands in the accent colour.
                contentItem: Row {
                    spacing: 8

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: chip.chipIcon.length > 0
                        name: chip.chipIcon
                        size: 20
                        color: Theme.accent
                    }
                    OrviaText {
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.ignored: true
                        text: chip.label
                        font: chip.font
                        color: Theme.primaryText
                    }
                }
            }
        }
    }
}
