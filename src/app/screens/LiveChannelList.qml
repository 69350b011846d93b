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
        Accessible.role: Accessible.List
        Accessible.name: root.selection.label
        ScrollBar.vertical: OrviaScrollBar {}

        delegate: ChannelTile {
            id: tile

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
            onActivated: root.channelTapped(tile.channelId)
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
