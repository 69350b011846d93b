pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// The group selector at the top of a category list. Up to five groups: a
// wrapping row of chips, "Tümü" first. More: one bordered button naming the
// choice that opens the "Grup seç" dialog. chosen() gives the group, or the
// empty text for all groups; a selected chip tapped again sends it again, a
// dialog closed without a choice sends nothing.
Item {
    id: root

    // The groups in order, each with its number of categories.
    required property CategoryListModel groups
    // Empty: all groups. The model marks the same group as selected.
    property string selected
    property int mode: CategoryPickerFlow.Chips

    // The button's label and, at its right, the number of groups.
    readonly property string buttonLabel: root.selected.length === 0 ? "Tüm gruplar"
        : root.selected + "  ·  " + root.groups.selectedCount + " kategori"
    readonly property string groupCountText: root.groups.count + " grup"

    signal chosen(string group)

    implicitWidth: root.mode === CategoryPickerFlow.Button ? button.implicitWidth : chips.implicitWidth
    implicitHeight: root.mode === CategoryPickerFlow.Button ? button.implicitHeight : chips.implicitHeight
    visible: root.mode !== CategoryPickerFlow.NoFilter

    Flow {
        id: chips
        objectName: "groupChips"
        width: root.width
        visible: root.mode === CategoryPickerFlow.Chips
        spacing: 8

        Chip {
            objectName: "groupChip_all"
            text: "Tümü"
            selected: root.selected.length === 0
            onClicked: root.chosen("")
        }

        Repeater {
            model: root.mode === CategoryPickerFlow.Chips ? root.groups : null

            delegate: Chip {
                id: chip

                required property string key
                required property string label
                required property int count

                objectName: "groupChip_" + chip.key
                text: chip.label + "  " + chip.count
                selected: root.selected === chip.key
                onClicked: root.chosen(chip.key)
            }
        }
    }

    ButtonBase {
        id: button
        objectName: "groupButton"
        width: root.width
        visible: root.mode === CategoryPickerFlow.Button
        text: root.buttonLabel
        Accessible.description: root.groupCountText
        leftPadding: 14
        rightPadding: 10

        onClicked: dialog.open()

        contentItem: RowLayout {
            spacing: 10

            Icon {
                name: "public"
                size: 20
                color: Theme.secondaryText
            }

            OrviaText {
                objectName: "groupButtonLabel"
                Accessible.ignored: true
                Layout.fillWidth: true
                text: root.buttonLabel
                color: Theme.primaryText
                font.pixelSize: Theme.bodyMedium.pixelSize
                font.weight: 600
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            OrviaText {
                objectName: "groupButtonCount"
                Accessible.ignored: true
                text: root.groupCountText
                color: Theme.secondaryText
                font.pixelSize: Theme.caption.pixelSize
            }

            Icon {
                name: "expand_more"
                size: 20
                color: Theme.secondaryText
            }
        }

        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 44
            radius: Theme.radiusMedium
            color: button.down ? Theme.raisedSurface : button.hovered ? Theme.hoverHighlight : Theme.cardSurface
            border.width: button.keyboardFocus ? 3 : 1
            border.color: button.keyboardFocus ? Theme.accent : Theme.outline
        }
    }

    OrviaDialog {
        id: dialog
        objectName: "groupDialog"
        title: "Grup seç"
        padding: 8
        topPadding: 8

        onOpened: allOption.forceActiveFocus(Qt.TabFocusReason)

        function choose(group: string) {
            dialog.close();
            root.chosen(group);
        }

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(options.implicitHeight, (root.Window.height > 0 ? root.Window.height : 600) * 0.6)
            contentHeight: options.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: options
                width: parent.width

                GroupOption {
                    id: allOption
                    objectName: "groupOption_all"
                    width: options.width
                    label: "Tüm gruplar"
                    current: root.selected.length === 0
                    onClicked: dialog.choose("")
                }

                Repeater {
                    model: root.mode === CategoryPickerFlow.Button ? root.groups : null

                    delegate: GroupOption {
                        id: groupOption

                        required property string key
                        required property int count

                        objectName: "groupOption_" + groupOption.key
                        width: options.width
                        label: groupOption.key
                        amount: groupOption.count
                        current: root.selected === groupOption.key
                        onClicked: dialog.choose(groupOption.key)
                    }
                }
            }
        }
    }

    // An option of the dialog: a check mark and a bold label on the current
    // choice, the count at the right.
    component GroupOption: ButtonBase {
        id: option

        property string label
        property int amount: -1
        property bool current: false

        text: option.label
        Accessible.checkable: true
        Accessible.checked: option.current
        leftPadding: 12
        rightPadding: 12
        Keys.onUpPressed: option.moveFocus(false)
        Keys.onDownPressed: option.moveFocus(true)

        // Up and Down walk the rows as Backtab and Tab do.
        function moveFocus(forward: bool) {
            const next = option.nextItemInFocusChain(forward);
            if (next)
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
        }

        contentItem: RowLayout {
            spacing: 12

            Icon {
                objectName: "groupOptionCheck"
                name: "check"
                size: 20
                color: Theme.accent
                opacity: option.current ? 1 : 0
            }

            OrviaText {
                Accessible.ignored: true
                Layout.fillWidth: true
                text: option.label
                color: Theme.primaryText
                font.pixelSize: Theme.bodyRelaxed.pixelSize
                font.weight: option.current ? 700 : 400
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            OrviaText {
                Accessible.ignored: true
                visible: option.amount >= 0
                text: String(option.amount)
                color: Theme.secondaryText
                font.pixelSize: Theme.caption.pixelSize
            }
        }

        background: Rectangle {
            implicitHeight: 48
            radius: Theme.radiusMedium
            color: option.keyboardFocus ? Theme.focusHighlight : option.hovered || option.down ? Theme.hoverHighlight : "transparent"
        }
    }
}
