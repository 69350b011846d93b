pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// The movies or series of the active playlist as a grid of posters, with
// search, the category sheet, shortcut chips, the sort dialog and the poster
// menu. The home shell makes one per kind and playlist; what it shows comes
// from its VodBrowserFlow.
FocusScope {
    id: root
    objectName: "vodBrowserScreen"

    required property AppState appState
    required property VodState vodState
    property int kind: VodBrowserFlow.Movies
    property real textScale: 1

    readonly property VodBrowserFlow flow: flow
    readonly property ItemMenu itemMenu: itemMenu
    readonly property LibrarySheet categorySheet: categorySheet
    // While a selection's posters come in and its position is put back:
    // the grid's moves then are not the user's.
    property bool restoringScroll: false
    property string menuItemId
    property vodItemMenu menuState

    // An item's poster or "Ayrıntılar" was chosen; its detail page opens.
    signal openItem(string itemId)

    function open(itemId: string) {
        root.openItem(itemId);
        VodDetails.open(itemId);
    }

    function showMenu(itemId: string, card: Item, hasPosition: bool, position: point) {
        root.menuState = flow.menuFor(itemId);
        root.menuItemId = itemId;
        if (hasPosition)
            itemMenu.popupAt(card, position.x, position.y);
        else
            itemMenu.openSheet();
    }

    function endSearch() {
        flow.clearSearch();
        if (searchField.fieldFocus !== null)
            searchField.fieldFocus.focus = false;
        flow.searchFocused = false;
    }

    VodBrowserFlow {
        id: flow
        kind: root.kind === VodBrowserFlow.Series ? VodBrowserFlow.Series : VodBrowserFlow.Movies
        appState: root.appState
        vodState: root.vodState
        searchFocused: searchField.fieldFocus !== null && searchField.fieldFocus.activeFocus
    }

    // A grid position is kept before the selection changes and put back
    // once the new selection's posters are in.
    Connections {
        target: flow
        function onTextChanged() {
            if (searchField.text !== flow.text)
                searchField.text = flow.text;
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            spacing: 12

            OrviaText {
                objectName: "vodTitle"
                font: Theme.headlineSmall
                color: Theme.primaryText
                text: flow.title
                Accessible.role: Accessible.Heading
                Accessible.name: flow.title
            }
            ProgressCircle {
                objectName: "titleSpinner"
                visible: flow.titleSpinner
                size: 16
                color: Theme.secondaryText
                Accessible.role: Accessible.Animation
                Accessible.name: "Yükleniyor"
            }
            Item {
                Layout.fillWidth: true
            }
        }

        // Body: the first of the cases that applies.
        VodMessage {
            objectName: "xtreamOnlyMessage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: flow.body === VodBrowserFlow.XtreamOnly
            iconName: "info"
            text: flow.messageText
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: flow.body === VodBrowserFlow.Loading
            ProgressCircle {
                objectName: "loadingSpinner"
                anchors.centerIn: parent
                size: 36
                color: Theme.accent
                Accessible.role: Accessible.Animation
                Accessible.name: "Yükleniyor"
            }
        }

        ListProblemView {
            objectName: "vodProblem"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: flow.body === VodBrowserFlow.Problem
            message: flow.messageText
            expired: flow.listExpired
            onRetryRequested: flow.retry()
        }

        VodMessage {
            objectName: "emptyLibraryMessage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: flow.body === VodBrowserFlow.EmptyLibrary
            iconName: "movie"
            text: flow.messageText
        }

        // The browser proper.
        RowLayout {
            id: searchRow
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: flow.body === VodBrowserFlow.Browser
            spacing: 8

            OrviaTextField {
                id: searchField
                objectName: "vodSearchField"
                Layout.fillWidth: true
                iconName: "search"
                accessibleName: flow.searchHint
                placeholderText: flow.searchHint
                inputMethodHints: Qt.ImhNoPredictiveText
                text: flow.text
                onTextChanged: flow.text = searchField.text

                IconButton {
                    objectName: "clearVodSearch"
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    visible: flow.text.length > 0
                    iconName: "close"
                    iconSize: 20
                    toolTipText: "Temizle"
                    onClicked: flow.clearSearch()
                }
            }

            IconButton {
                objectName: "vodSortButton"
                visible: !flow.searching
                iconName: "sort"
                iconColor: flow.sortMode === "default" ? Theme.secondaryText : Theme.accent
                toolTipText: flow.sortTooltip
                onClicked: sortDialog.open()
            }

            TextButton {
                objectName: "cancelVodSearch"
                visible: flow.searching
                text: "Vazgeç"
                onClicked: root.endSearch()
            }
        }

        VodCategoryBar {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 52
            visible: flow.body === VodBrowserFlow.Browser && !flow.searching
            flow: flow
            onSheetRequested: {
                flow.fillSheet(categorySheet.flow);
                categorySheet.open();
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: flow.body === VodBrowserFlow.Browser

            VodPosterGrid {
                id: grid
                objectName: "vodGrid"
                anchors.fill: parent
                visible: !flow.searching && flow.items.count > 0
                flow: flow
                model: flow.items
                textScale: root.textScale
                Accessible.name: flow.categoryLabel
                onOpened: (itemId) => root.open(itemId)
                onMenuRequested: (itemId, card, hasPosition, position) => root.showMenu(
                    itemId, card, hasPosition, position)
                onContentYChanged: {
                    if (!root.restoringScroll && grid.visible && grid.count > 0)
                        flow.rememberScroll(grid.contentY);
                }
            }

            VodMessage {
                objectName: "emptySelectionMessage"
                anchors.fill: parent
                visible: !flow.searching && flow.items.count === 0
                iconName: flow.selectionKey === "__fav" ? "star_border" : "movie"
                text: flow.emptySelectionText
            }

            VodMessage {
                objectName: "searchMessage"
                anchors.fill: parent
                visible: flow.searching && flow.searchView !== VodBrowserFlow.Results
                iconName: flow.searchView === VodBrowserFlow.EmptyQuery ? "search" : "search_off"
                text: flow.searchMessage
            }

            // The found categories, then the found items. The chips stand above
            // the grid rather than in its header: Qt 6.4's GridView fails to
            // build a bound header component ("Component is not ready").
            ColumnLayout {
                anchors.fill: parent
                visible: flow.searching && flow.searchView === VodBrowserFlow.Results
                spacing: 0

                Flow {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 8
                    visible: foundChips.count > 0
                    spacing: 8

                    Repeater {
                        id: foundChips
                        model: flow.foundCategories

                        Chip {
                            id: found
                            required property string chipId
                            required property string label
                            objectName: "foundCategory_" + found.chipId
                            text: found.label
                            onClicked: {
                                flow.chooseCategory(found.chipId);
                                root.endSearch();
                            }
                        }
                    }
                }

                VodPosterGrid {
                    id: results
                    objectName: "vodSearchResults"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    flow: flow
                    model: flow.foundItems
                    textScale: root.textScale
                    Accessible.name: "Arama sonuçları"
                    onOpened: (itemId) => root.open(itemId)
                    onMenuRequested: (itemId, card, hasPosition, position) => root.showMenu(
                        itemId, card, hasPosition, position)
                }
            }
        }
    }

    // Back to where this selection was scrolled to, once its posters are in.
    Connections {
        target: flow
        function onSelectionChanged() {
            root.restoringScroll = true;
        }
        function onRebuilt() {
            if (root.restoringScroll)
                scrollRestore.restart();
        }
    }

    // The reset grid lays itself out at the top first, in its next polish;
    // the position goes back once that is done.
    Timer {
        id: scrollRestore
        interval: 0
        onTriggered: {
            const y = flow.rememberedScroll();
            grid.contentY = isNaN(y) ? -grid.topMargin : y;
            root.restoringScroll = false;
        }
    }

    VodSortDialog {
        id: sortDialog
        flow: flow
        onChosen: (value) => flow.setSort(value)
    }

    LibrarySheet {
        id: categorySheet
        onChosen: (id) => flow.select(id)
    }

    ItemMenu {
        id: itemMenu
        objectName: "vodItemMenu"
        title: root.menuState.title

        MenuAction {
            objectName: "detailsAction"
            iconName: "info"
            label: "Ayrıntılar"
            onSelected: root.open(root.menuItemId)
        }
        MenuAction {
            objectName: "favoriteAction"
            iconName: root.menuState.favorite ? "star_border" : "star"
            label: root.menuState.favorite ? "Favorilerden çıkar" : "Favorilere ekle"
            onSelected: Toasts.show(flow.toggleFavorite(root.menuItemId), 0)
        }
        MenuAction {
            objectName: "dismissProgressAction"
            iconName: "history_toggle_off"
            label: "\"Devam et\"ten kaldır"
            destructive: true
            shown: root.menuState.canDismiss
            onSelected: Toasts.show(flow.dismissProgress(root.menuItemId), 0)
        }
    }
}
