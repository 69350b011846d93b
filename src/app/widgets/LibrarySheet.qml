pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvia

// showLibrarySheet: the tall sheet in which a category of a library is
// chosen, with search, the group filter and shortcut rows above the
// categories. Its flow holds what is listed: fill it (flow.show from C++,
// openLive() for the live catalogue), then open(). Choosing a row closes the
// sheet and then gives chosen(id); closing it otherwise gives dismissed().
BottomSheet {
    id: root
    objectName: "librarySheet"

    readonly property LibrarySheetFlow flow: flow
    readonly property Item searchField: searchField
    // The row chosen in this opening; null until one is.
    property var chosenId: null

    signal chosen(string id)
    signal dismissed()

    function openLive() {
        flow.showLive(AppState);
        root.open();
    }

    function choose(id: string) {
        root.chosenId = id;
        root.close();
    }

    heightFraction: 0.92
    surfaceColor: Theme.navigationSurface

    onAboutToShow: root.chosenId = null
    onOpened: searchField.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        const id = root.chosenId;
        root.chosenId = null;
        if (id === null)
            root.dismissed();
        else
            root.chosen(id);
    }

    LibrarySheetFlow {
        id: flow
    }

    ColumnLayout {
        width: root.availableWidth
        height: root.availableHeight
        spacing: 8

        OrviaTextField {
            id: searchField
            accessibleName: "Kategori ara"
            objectName: "librarySearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            placeholderText: flow.searchHint
            iconName: "search"
            text: flow.filter
            onTextChanged: flow.filter = searchField.text
            Accessible.name: flow.searchHint
        }

        GroupFilter {
            objectName: "libraryGroupFilter"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            groups: flow.groups
            selected: flow.group
            mode: flow.groupFilter
            onChosen: (group) => flow.group = group
        }

        Flickable {
            id: scroller
            objectName: "libraryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: content.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: "Kategoriler"

            Column {
                id: content
                width: scroller.width
                leftPadding: 8
                rightPadding: 8
                topPadding: 4
                bottomPadding: 24

                readonly property real rowWidth: content.width - 16

                Repeater {
                    model: flow.shortcuts

                    delegate: SheetRow {
                        id: shortcut

                        required property string key
                        required property string label
                        required property int count
                        required property string iconName

                        objectName: "sheetShortcut_" + shortcut.key
                        width: content.rowWidth
                        rowId: shortcut.key
                        selectedId: flow.selectedId
                        onClicked: root.choose(shortcut.key)
                        text: shortcut.label
                        amount: shortcut.count
                        leadIcon: shortcut.iconName
                    }
                }

                OrviaText {
                    objectName: "librarySection"
                    heading: true
                    visible: !flow.searching
                    leftPadding: 12
                    topPadding: 16
                    bottomPadding: 8
                    text: "KATEGORİLER"
                    color: Theme.mutedText
                    font: Theme.sheetSection
                }

                OrviaText {
                    objectName: "libraryEmpty"
                    width: content.rowWidth
                    visible: flow.categories.count === 0
                    topPadding: 24
                    bottomPadding: 24
                    text: "Kategori bulunamadı"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.bodyMedium.pixelSize
                    horizontalAlignment: Text.AlignHCenter
                }

                Repeater {
                    model: flow.categories

                    delegate: SheetRow {
                        id: category

                        required property string key
                        required property string label
                        required property int count
                        required property string badge

                        objectName: "sheetCategory_" + category.key
                        width: content.rowWidth
                        rowId: category.key
                        selectedId: flow.selectedId
                        onClicked: root.choose(category.key)
                        text: category.label
                        amount: category.count
                        badgeText: category.badge
                    }
                }
            }

            ScrollBar.vertical: OrviaScrollBar {}
        }
    }

    // A row of the sheet: the shortcut's icon or the category's group badge,
    // the label, the count and, on the selected row, an amber check mark.
    component SheetRow: ButtonBase {
        id: row

        property string rowId
        property int amount: 0
        property string leadIcon
        property string badgeText
        property string selectedId
        readonly property bool current: row.rowId === row.selectedId

        Accessible.description: String(row.amount)
        Accessible.checkable: true
        Accessible.checked: row.current
        leftPadding: 12
        rightPadding: 12
        Keys.onUpPressed: row.moveFocus(false)
        Keys.onDownPressed: row.moveFocus(true)

        // Up and Down walk the rows as Backtab and Tab do.
        function moveFocus(forward: bool) {
            const next = row.nextItemInFocusChain(forward);
            if (next)
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
        }

        contentItem: RowLayout {
            spacing: 12

            Icon {
                visible: row.leadIcon.length > 0
                name: row.leadIcon
                size: Theme.sheetShortcutIconSize
                color: row.leadIcon === "star" ? Theme.accent : Theme.secondaryText
            }

            GroupBadge {
                objectName: "sheetBadge"
                visible: row.badgeText.length > 0
                implicitWidth: Theme.sheetBadgeWidth
                text: row.badgeText
            }

            OrviaText {
                Accessible.ignored: true
                Layout.fillWidth: true
                text: row.text
                color: Theme.primaryText
                font: Theme.sheetRowLabel
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            OrviaText {
                Accessible.ignored: true
                text: String(row.amount)
                color: Theme.secondaryText
                font.pixelSize: Theme.caption.pixelSize
            }

            Icon {
                objectName: "sheetCheck"
                visible: row.current
                name: "check"
                size: Theme.sheetCheckSize
                color: Theme.accent
            }
        }

        background: Rectangle {
            implicitHeight: 48
            radius: Theme.radiusPickerRow
            color: row.current ? Theme.raisedSurface : "transparent"

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: row.keyboardFocus ? Theme.focusHighlight : row.hovered || row.down ? Theme.hoverHighlight : "transparent"
            }
        }
    }
}
