pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvia

// What the search shows: the recent channels for an empty query, else the
// categories found as chips and the channels found, ranked.
Item {
    id: root

    required property LiveSearch search

    signal channelTapped(string channelId, ChannelListModel list)
    signal clearRecentsRequested
    signal categoryChosen

    readonly property bool showsRecent: root.search.view === LiveSearch.Recent

    Column {
        id: resultsHead
        objectName: "resultsHead"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        visible: results.visible
        spacing: 8
        bottomPadding: 8

        RowLayout {
            width: parent.width
            visible: root.showsRecent

            SectionLabel {
                Layout.fillWidth: true
                text: "SON İZLENENLER"
            }
            TextButton {
                objectName: "clearRecentSearch"
                text: "Temizle"
                onClicked: root.clearRecentsRequested()
            }
        }

        SectionLabel {
            visible: !root.showsRecent && root.search.categories.count > 0
            text: "KATEGORİLER"
        }

        Flow {
            objectName: "categoryChips"
            width: parent.width
            visible: !root.showsRecent && root.search.categories.count > 0
            spacing: 8

            Repeater {
                model: root.search.categories

                delegate: Chip {
                    id: chip

                    required property string chipId
                    required property string label

                    text: chip.label
                    onClicked: {
                        root.search.chooseCategory(chip.chipId);
                        root.categoryChosen();
                    }
                }
            }
        }

        SectionLabel {
            objectName: "channelsTitle"
            visible: !root.showsRecent && root.search.channels.count > 0
            text: root.search.channelsTitle
        }
    }

    ListView {
        id: results
        objectName: "searchResults"
        anchors.top: resultsHead.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        bottomMargin: 24
        visible: root.search.view === LiveSearch.Recent || root.search.view === LiveSearch.Results
        clip: true
        model: root.showsRecent ? root.search.recent : root.search.channels
        boundsBehavior: Flickable.StopAtBounds
        // One stop of Tab, walked with the arrows, as the channel list.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        // Tab stops on the view itself when no row holds its focus (the
        // model changed under it): the current row, else the first, takes it
        // over.
        onActiveFocusChanged: if (results.activeFocus) results.focusCurrentRow()
        Accessible.role: Accessible.List
        Accessible.name: root.showsRecent ? "Son izlenenler" : root.search.channelsTitle
        ScrollBar.vertical: OrviaScrollBar {}

        function focusCurrentRow() {
            if (!results.activeFocus || results.count === 0)
                return;
            if (results.currentIndex < 0 || !results.currentItem)
                results.currentIndex = 0;
            if (results.currentItem && !results.currentItem.activeFocus)
                results.currentItem.forceActiveFocus(Qt.TabFocusReason);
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
            showCategory: true
            inRecents: root.showsRecent
            tabStop: false
            // The current row holds the view's focus: Tab into the view lands
            // on it, and the arrows carry the focus along.
            focus: tile.ListView.isCurrentItem
            onActivated: root.channelTapped(tile.channelId, results.model)
            onActiveFocusChanged: if (tile.activeFocus) tile.ListView.view.currentIndex = tile.index
        }
    }

    LiveEmptyState {
        objectName: "searchEmpty"
        anchors.fill: parent
        visible: root.search.view === LiveSearch.NoRecent || root.search.view === LiveSearch.NoResults
        iconName: root.search.view === LiveSearch.NoRecent ? "search" : "search_off"
        text: root.search.view === LiveSearch.NoRecent
            ? "Kanal adı veya numarası yaz.\nTürkçe karakter şart değil: \"sinema\" = \"SİNEMA\""
            : root.search.noResultsText
    }
}
