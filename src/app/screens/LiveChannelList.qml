pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// The channels of the selection in rows of 66 points, made as they scroll
// into view. The scroll position is kept per selection ("list-" and its id)
// and comes back when the selection does. Empty selections say why.
Item {
    id: root

    required property LiveSelection selection

    signal channelTapped(string channelId)

    // Scroll positions by key, for this screen's life.
    property var positions: ({})
    property string shownId: AppState.categoryId

    readonly property bool special: AppState.categoryId.startsWith("__")

    // The keyboard focus to the current row.
    function takeFocus() {
        list.forceActiveFocus(Qt.OtherFocusReason);
    }

    function keep() {
        root.positions["list-" + root.shownId] = list.contentY;
    }

    Connections {
        target: AppState
        function onLiveChanged() {
            if (AppState.categoryId === root.shownId)
                return;
            root.keep();
            root.shownId = AppState.categoryId;
            const saved = root.positions["list-" + root.shownId];
            list.contentY = saved === undefined ? list.originY : saved;
        }
    }

    ListView {
        id: list
        objectName: "channelList"
        anchors.fill: parent
        visible: list.count > 0
        clip: true
        model: AppState.shownChannels
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        // One stop of Tab: it enters at the current row, the arrows walk the
        // rows and the next Tab leaves the list.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        // Tab stops on the view itself when no row holds its focus (the
        // model changed under it): the current row, else the first, takes it
        // over.
        onActiveFocusChanged: if (list.activeFocus) list.focusCurrentRow()
        Accessible.role: Accessible.List
        Accessible.name: root.selection.label
        ScrollBar.vertical: OrviaScrollBar {}

        function focusCurrentRow() {
            if (!list.activeFocus || list.count === 0)
                return;
            if (list.currentIndex < 0 || !list.currentItem)
                list.currentIndex = 0;
            if (list.currentItem && !list.currentItem.activeFocus)
                list.currentItem.forceActiveFocus(Qt.TabFocusReason);
        }

        delegate: ChannelTile {
            id: tile

            required property int index
            required channelId
            required number
            required name
            required quality
            required logo
            required initials
            required categoryLine
            required categoryTitle
            required favorite

            width: ListView.view.width
            height: Theme.channelRowHeight
            selected: Playback.currentId === tile.channelId
            showCategory: root.special
            inRecents: AppState.categoryId === "__recent"
            tabStop: false
            // The current row holds the view's focus: Tab into the view lands
            // on it, and the arrows carry the focus along.
            focus: tile.ListView.isCurrentItem
            onActivated: root.channelTapped(tile.channelId)
            // A click makes the row current too, so that the arrows and the
            // next Tab into the list go on from there.
            onActiveFocusChanged: if (tile.activeFocus) tile.ListView.view.currentIndex = tile.index
        }
    }

    LiveEmptyState {
        objectName: "channelListEmpty"
        anchors.fill: parent
        visible: list.count === 0
        iconName: root.selection.emptyKind === LiveSelection.NoFavorites ? "star_outline" : "tv_off"
        text: root.selection.emptyKind === LiveSelection.NoFavorites
            ? "Henüz favori yok.\nKanala sağ tıklayarak favorilere ekleyebilirsin."
            : root.selection.emptyKind === LiveSelection.NoRecent
                ? "Henüz kanal izlenmedi.\nİzlediğin kanallar burada listelenir."
                : "Bu kategoride kanal yok."
    }
}
