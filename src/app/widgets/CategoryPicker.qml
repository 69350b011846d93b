pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvia

// The list from which the user chooses what the live screen shows: the
// search field, the group filter, the shortcut rows, the recently opened
// categories, the categories, the adult switch behind the PIN and the hidden
// categories. It fills what it is given. Embedded, it is the left pane of the
// wide live screen and keeps its state while shown; in the category sheet a
// new picker is made for each opening. picked() follows every choice.
FocusScope {
    id: root
    objectName: "categoryPicker"

    property bool embedded: true
    readonly property CategoryPickerFlow flow: flow
    readonly property ItemMenu categoryMenu: categoryMenu
    readonly property Item searchField: searchField

    signal picked(string key)

    function pick(key: string) {
        flow.pick(key);
    }

    // The menu of a category (Kanalları göster, Son açılanlardan kaldır for a
    // recent one, gizle or göster); at (x, y) of item as a pop-up, or as the
    // sheet with title and count when item is null.
    function openCategoryMenu(key: string, name: string, count: int, recent: bool, item: Item, x: real, y: real) {
        categoryMenu.key = key;
        categoryMenu.recent = recent;
        categoryMenu.hidden = flow.isHidden(key);
        categoryMenu.title = name;
        categoryMenu.subtitle = count + " kanal";
        if (item)
            categoryMenu.popupAt(item, x, y);
        else
            categoryMenu.openSheet();
    }

    // Keeps the focused row in view while Tab or the arrows walk the list.
    function reveal(item: Item) {
        if (!item)
            return;
        const top = item.mapToItem(content, 0, 0).y;
        const bottom = top + item.height;
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top - 8);
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height + 8);
    }

    function contains(outer: Item, item: Item): bool {
        for (let above = item; above; above = above.parent) {
            if (above === outer)
                return true;
        }
        return false;
    }

    // The index of the category row whose button item is, or -1.
    function categoryRowOf(item: Item): int {
        for (let above = item; above; above = above.parent) {
            if (above.parent === categoryRows.contentItem)
                return item.objectName === "pickerTileButton" ? categoryRows.indexAt(above.x, above.y + 1) : -1;
        }
        return -1;
    }

    // Scrolls category row index into view and returns its button; the row
    // exists only once it is in the viewport.
    function categoryButton(index: int): Item {
        const top = categoryWindow.y + index * Theme.pickerRowHeight;
        const bottom = top + Theme.pickerRowHeight;
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top - 8);
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height + 8);
        categoryRows.forceLayout();
        return root.buttonOf(categoryRows.itemAtIndex(index));
    }

    function buttonOf(tile: PickerTile): Item {
        return tile ? tile.button : null;
    }

    // The first focus stop past the category rows in one direction. The chain
    // inside the list follows the order rows were made in, not their order,
    // so it is walked only to get out of the list.
    function stopBeyondCategories(forward: bool): Item {
        let item = root.categoryButton(forward ? categoryRows.count - 1 : 0);
        for (let step = 0; item && step < 1000 && root.contains(categoryRows, item); ++step)
            item = item.nextItemInFocusChain(forward);
        return item;
    }

    // Where Tab or an arrow moves the focus from item inside the list, or
    // null where the focus chain already leads to the right place.
    function focusStopAfter(item: Item, forward: bool): Item {
        const row = root.categoryRowOf(item);
        if (row >= 0) {
            const next = row + (forward ? 1 : -1);
            if (next >= 0 && next < categoryRows.count)
                return root.categoryButton(next);
            return root.stopBeyondCategories(forward);
        }
        const next = item.nextItemInFocusChain(forward);
        if (next && root.contains(categoryRows, next))
            return root.categoryButton(forward ? 0 : categoryRows.count - 1);
        return null;
    }

    // Moves the focus on from item by Tab or an arrow.
    function moveFocus(item: Item, forward: bool) {
        const stop = root.focusStopAfter(item, forward) ?? item.nextItemInFocusChain(forward);
        if (stop)
            stop.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    // Backtab from item where it needs more than the focus chain; false
    // when the chain is right.
    function moveBackFrom(item: Item): bool {
        const stop = root.focusStopAfter(item, false);
        if (stop)
            stop.forceActiveFocus(Qt.BacktabFocusReason);
        return stop !== null;
    }

    CategoryPickerFlow {
        id: flow
        state: AppState
        onPicked: (key) => root.picked(key)
        onNotified: (text) => Toasts.show(text, 0)
    }

    PinFlowHost {
        id: pinHost
        host: root
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (root.contains(content, item))
                root.reveal(item);
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        OrviaTextField {
            id: searchField
            accessibleName: "Kategori ara"
            objectName: "categorySearch"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            focus: true
            labelText: ""
            placeholderText: "Kategori ara"
            iconName: "search"
            text: flow.query
            onTextChanged: flow.query = searchField.text
            Accessible.name: "Kategori ara"
        }

        GroupFilter {
            objectName: "pickerGroupFilter"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            groups: flow.groups
            selected: flow.group
            mode: flow.groupFilter
            onChosen: (group) => flow.group = group
        }

        Flickable {
            id: scroller
            objectName: "pickerList"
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
                bottomPadding: 16

                readonly property real rowWidth: content.width - 16

                Repeater {
                    model: flow.shortcuts

                    delegate: PickerTile {
                        id: shortcut

                        required property string key
                        required property string label
                        required count
                        required iconName
                        required selected

                        objectName: "shortcut_" + shortcut.key
                        width: content.rowWidth
                        title: shortcut.label
                        iconColor: shortcut.iconName === "star" ? Theme.accent : Theme.secondaryText
                        onTapped: root.pick(shortcut.key)
                        onFocusMoveRequested: (forward) => root.moveFocus(shortcut.button, forward)
                    }
                }

                SectionLabel {
                    objectName: "recentCaption"
                    width: content.rowWidth
                    visible: flow.recents.count > 0
                    text: "Son açılanlar"
                }

                Repeater {
                    model: flow.recents

                    delegate: PickerTile {
                        id: recent

                        required property string key
                        required property string label
                        required count
                        required badge
                        required selected

                        objectName: "recent_" + recent.key
                        width: content.rowWidth
                        title: recent.label
                        hasMenu: true
                        onTapped: root.pick(recent.key)
                        onFocusMoveRequested: (forward) => root.moveFocus(recent.button, forward)
                        onMenuRequested: (x, y) => root.openCategoryMenu(recent.key, recent.label, recent.count, true, recent, x, y)
                        onMenuSheetRequested: root.openCategoryMenu(recent.key, recent.label, recent.count, true, null, 0, 0)
                    }
                }

                SectionLabel {
                    objectName: "listCaption"
                    width: content.rowWidth
                    visible: !flow.searching
                    text: flow.listCaption
                }

                OrviaText {
                    objectName: "noCategories"
                    width: content.rowWidth
                    visible: flow.categories.count === 0
                    topPadding: 24
                    bottomPadding: 24
                    text: "Kategori bulunamadı"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.bodyMedium.pixelSize
                    horizontalAlignment: Text.AlignHCenter
                }

                // The categories take the height of all their rows, but only
                // the rows under the pane's viewport exist: the list below is
                // a window that slides along this placeholder with the pane's
                // scroll position, so a list of hundreds of categories costs
                // what a screenful does.
                Item {
                    id: categoryWindow
                    objectName: "categoryWindow"
                    width: content.rowWidth
                    height: categoryRows.count * Theme.pickerRowHeight

                    ListView {
                        id: categoryRows
                        objectName: "categoryRows"
                        width: parent.width
                        height: Math.min(categoryWindow.height, scroller.height)
                        y: Math.max(0, Math.min(scroller.contentY - categoryWindow.y, categoryWindow.height - categoryRows.height))
                        interactive: false
                        keyNavigationEnabled: false
                        reuseItems: true
                        model: flow.categories

                        delegate: PickerTile {
                            id: category

                            required property int index
                            required property string key
                            required property string label
                            required count
                            required badge
                            required selected

                            objectName: "category_" + category.key
                            width: categoryRows.width
                            height: Theme.pickerRowHeight
                            title: category.label
                            hasMenu: true
                            onTapped: root.pick(category.key)
                            onFocusMoveRequested: (forward) => root.moveFocus(category.button, forward)
                            onMenuRequested: (x, y) => root.openCategoryMenu(category.key, category.label, category.count, false, category, x, y)
                            onMenuSheetRequested: root.openCategoryMenu(category.key, category.label, category.count, false, null, 0, 0)
                        }
                    }

                    // Row i shows where the placeholder has it. A Binding rather
                    // than a property binding: whoever scrolls the inner list by
                    // hand is corrected on the pane's next scroll.
                    Binding {
                        target: categoryRows
                        property: "contentY"
                        value: categoryRows.y
                    }
                }

                Item {
                    width: content.rowWidth
                    height: 17

                    Divider {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                    }
                }

                OrviaSwitch {
                    id: adultSwitch
                    objectName: "adultSwitch"
                    width: content.rowWidth
                    leftPadding: 12
                    rightPadding: 4
                    text: "Yetişkin kategorilerini göster"
                    checked: AppState.showAdult
                    // Backwards the focus chain would enter the rows in the order they were made.
                    Keys.onBacktabPressed: (event) => event.accepted = root.moveBackFrom(adultSwitch)
                    Keys.onTabPressed: (event) => event.accepted = (event.modifiers & Qt.ShiftModifier) !== 0 && root.moveBackFrom(adultSwitch)
                    onToggled: {
                        const wanted = adultSwitch.checked;
                        adultSwitch.checked = Qt.binding(() => AppState.showAdult);
                        pinHost.flow.requestAdult(wanted);
                    }
                }

                ButtonBase {
                    id: hiddenToggle
                    objectName: "hiddenToggle"
                    width: content.rowWidth
                    visible: flow.hiddenCategories.count > 0
                    text: "Gizli kategoriler (" + flow.hiddenCategories.count + ")"
                    Accessible.checkable: true
                    Accessible.checked: flow.hiddenExpanded
                    leftPadding: 12
                    rightPadding: 12
                    onClicked: flow.hiddenExpanded = !flow.hiddenExpanded

                    contentItem: RowLayout {
                        spacing: 10

                        OrviaText {
                            Accessible.ignored: true
                            Layout.fillWidth: true
                            text: hiddenToggle.text
                            color: Theme.secondaryText
                            font.pixelSize: Theme.bodyMedium.pixelSize
                            elide: Text.ElideRight
                        }

                        Icon {
                            objectName: "hiddenToggleIcon"
                            name: flow.hiddenExpanded ? "expand_less" : "expand_more"
                            size: 20
                        }
                    }

                    background: Rectangle {
                        implicitHeight: Theme.pickerRowHeight
                        radius: Theme.radiusPickerRow
                        color: hiddenToggle.keyboardFocus ? Theme.focusHighlight : hiddenToggle.hovered ? Theme.hoverHighlight : "transparent"
                    }
                }

                Repeater {
                    model: flow.hiddenExpanded ? flow.hiddenCategories : null

                    delegate: Item {
                        id: hidden

                        required property string key
                        required property string label

                        objectName: "hidden_" + hidden.key
                        width: content.rowWidth
                        height: Theme.pickerRowHeight

                        OrviaText {
                            anchors.left: parent.left
                            anchors.leftMargin: 36
                            anchors.right: showButton.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: hidden.label
                            color: Theme.secondaryText
                            font.pixelSize: Theme.bodyMedium.pixelSize
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        TextButton {
                            id: showButton
                            objectName: "showHidden_" + hidden.key
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Göster"
                            Accessible.description: hidden.label
                            onClicked: AppState.setCategoryHidden(hidden.key, false)
                        }
                    }
                }

                OrviaText {
                    objectName: "pickerHint"
                    width: content.rowWidth
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 12
                    text: "İpucu: kategoriye sağ tıklayarak gizleyebilir veya listeden kaldırabilirsin."
                    color: Theme.mutedText
                    font: Theme.pickerHint
                    wrapMode: Text.Wrap
                }
            }

            ScrollBar.vertical: OrviaScrollBar {}
        }
    }

    ItemMenu {
        id: categoryMenu
        objectName: "categoryMenu"

        property string key
        property bool recent: false
        property bool hidden: false

        MenuAction {
            iconName: "playlist_play"
            label: "Kanalları göster"
            onSelected: root.pick(categoryMenu.key)
        }
        MenuAction {
            iconName: "history"
            label: "Son açılanlardan kaldır"
            shown: categoryMenu.recent
            onSelected: flow.removeRecent(categoryMenu.key)
        }
        MenuAction {
            iconName: categoryMenu.hidden ? "visibility" : "visibility_off"
            label: categoryMenu.hidden ? "Kategoriyi göster" : "Kategoriyi gizle"
            destructive: !categoryMenu.hidden
            onSelected: flow.setHidden(categoryMenu.key, !categoryMenu.hidden)
        }
    }
}
