import QtQuick
import QtQuick.Layouts
import Orvia

// The live TV screen: the channels of the active playlist by category, the
// search, the preview and the programme of the channel playing. Wide (900
// points and more; compact below 1100): categories, channels and player in
// three columns. Medium (600 and more): the channels with the category bar
// beside the player. Narrow: one column with the preview on top. The first
// tap on a channel plays it in the preview, the second (or a tap on the
// preview) opens the full-screen player.
Rectangle {
    id: root
    objectName: "liveScreen"

    // True while the live tab is the one shown.
    property bool isActiveTab: true
    // The one-time resume of the remembered channel has been scheduled.
    property bool resumed: false

    readonly property bool wide: root.width >= Theme.liveWideWidth
    readonly property bool compactWide: root.wide && root.width < Theme.liveFullWideWidth
    readonly property bool medium: !root.wide && root.width >= Theme.liveMediumWidth
    readonly property bool narrow: !root.wide && !root.medium
    readonly property bool searching: searchField.searching
    readonly property bool loading: AppState.catalogLoading
    readonly property bool problem: !root.loading && AppState.catalogError.length > 0 && AppState.channelCount === 0
    readonly property string layout: root.loading ? "loading" : root.problem ? "problem"
        : root.wide ? (root.compactWide ? "wideCompact" : "wide") : root.medium ? "medium" : "narrow"

    function openFullscreen() {
        Navigation.push(Qt.resolvedUrl("PlayerScreen.qml"), {});
    }

    function onChannelTap(channelId: string, list: ChannelListModel) {
        AppState.rememberChannel(channelId);
        if (Playback.currentId === channelId)
            root.openFullscreen();
        else
            Playback.playFrom(channelId, list);
    }

    function checkResume() {
        if (!root.isActiveTab || root.resumed || AppState.channelCount === 0)
            return;
        root.resumed = true;
        resumeTimer.start();
    }

    color: Theme.pageBackground
    onIsActiveTabChanged: root.checkResume()
    Component.onCompleted: root.checkResume()

    // After the current frame.
    Timer {
        id: resumeTimer
        interval: 0
        onTriggered: Playback.resumeLastChannel()
    }

    Connections {
        target: AppState
        function onLiveChanged() {
            root.checkResume();
        }
    }

    // The previews are made as the layout needs them.
    Connections {
        target: narrowPreview.item
        ignoreUnknownSignals: true
        function onOpenFullscreen() {
            root.openFullscreen();
        }
    }
    Connections {
        target: sidePreview.item
        ignoreUnknownSignals: true
        function onOpenFullscreen() {
            root.openFullscreen();
        }
    }

    LiveSearch {
        id: liveSearch
        state: AppState
    }

    LiveSelection {
        id: selection
        state: AppState
        onSorted: (message) => Toasts.show(message, 0)
        onRecentsCleared: (message) => Toasts.show(message, 0)
    }

    ClearRecentsDialog {
        id: clearRecents
        selection: selection
    }

    CategorySheet {
        id: categorySheet
    }

    // ---- loading and problems

    Column {
        objectName: "catalogLoading"
        anchors.centerIn: parent
        visible: root.loading
        spacing: 16

        ProgressCircle {
            anchors.horizontalCenter: parent.horizontalCenter
            size: Theme.videoSpinnerSize
            color: Theme.accent
        }
        OrviaText {
            text: "Liste yükleniyor…"
            color: Theme.secondaryText
            font.pixelSize: Theme.bodyMedium.pixelSize
        }
    }

    ListProblemView {
        objectName: "catalogProblem"
        anchors.fill: parent
        visible: root.problem
        message: AppState.catalogError
        expired: AppState.listExpired
        onRetryRequested: AppState.retryCatalog()
    }

    // ---- the layouts

    RowLayout {
        objectName: "liveLayout"
        anchors.fill: parent
        visible: !root.loading && !root.problem
        spacing: 0

        // Categories (wide only).
        ColumnLayout {
            objectName: "categoryColumn"
            visible: root.wide
            Layout.preferredWidth: root.compactWide ? Theme.liveCategoryColumnCompact : Theme.liveCategoryColumn
            Layout.maximumWidth: Layout.preferredWidth
            Layout.fillWidth: false
            Layout.fillHeight: true
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                Layout.topMargin: 16

                OrviaText {
                    Layout.fillWidth: true
                    text: "Kategoriler"
                    color: Theme.primaryText
                    font.pixelSize: Theme.titleLarge.pixelSize
                    font.weight: Theme.titleLarge.weight
                }
                PlaylistsButton {}
            }

            CategoryPicker {
                objectName: "embeddedPicker"
                embedded: true
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }

        Rectangle {
            visible: root.wide
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Theme.divider
        }

        // Channels (wide), or everything but the player (medium and narrow).
        ColumnLayout {
            objectName: "channelColumn"
            Layout.preferredWidth: root.wide ? (root.compactWide ? Theme.liveChannelColumnCompact : Theme.liveChannelColumn) : -1
            Layout.maximumWidth: root.wide ? Layout.preferredWidth : Theme.unbounded
            Layout.fillWidth: !root.wide
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 12

            LiveHeader {
                visible: !root.wide
                Layout.fillWidth: true
            }

            // The narrow layout's preview, out of the way while searching.
            ColumnLayout {
                visible: root.narrow && Playback.hasCurrent && !root.searching
                Layout.fillWidth: true
                spacing: 8

                Loader {
                    id: narrowPreview
                    objectName: "narrowPreview"
                    Layout.fillWidth: true
                    Layout.preferredHeight: width * 9 / 16
                    active: root.narrow && Playback.hasCurrent && !root.searching
                    sourceComponent: previewComponent
                }
                EpgPanel {
                    Layout.fillWidth: true
                    channelId: Playback.currentId
                    compact: true
                }
            }

            LiveSearchField {
                id: searchField
                Layout.fillWidth: true
                search: liveSearch
                // The channels shown now, for the keys to go on with.
                onCancelled: channelList.takeFocus()
            }

            LiveListHeader {
                objectName: "fullListHeader"
                visible: root.wide && !root.searching
                Layout.fillWidth: true
                selection: selection
                onClearRequested: clearRecents.open()
            }

            LiveCategoryBar {
                objectName: "categoryBar"
                visible: !root.wide && !root.searching
                Layout.fillWidth: true
                selection: selection
                onSheetRequested: categorySheet.open()
            }

            LiveListHeader {
                objectName: "compactListHeader"
                visible: !root.wide && !root.searching && selection.canClearRecents
                Layout.fillWidth: true
                compact: true
                selection: selection
                onClearRequested: clearRecents.open()
            }

            LiveChannelList {
                id: channelList
                visible: !root.searching
                Layout.fillWidth: true
                Layout.fillHeight: true
                selection: selection
                onChannelTapped: (channelId) => root.onChannelTap(channelId, AppState.shownChannels)
            }

            LiveSearchResults {
                visible: root.searching
                Layout.fillWidth: true
                Layout.fillHeight: true
                search: liveSearch
                onChannelTapped: (channelId, list) => root.onChannelTap(channelId, list)
                onClearRecentsRequested: clearRecents.open()
                onCategoryChosen: searchField.cancel()
            }
        }

        Rectangle {
            visible: !root.narrow
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Theme.divider
        }

        // The player: the rest of the width (wide), or 44 % of the window
        // within 280 to 380 points (medium).
        Flickable {
            id: playerColumn
            objectName: "playerColumn"
            visible: !root.narrow
            Layout.fillWidth: root.wide
            Layout.preferredWidth: root.medium ? Math.max(Theme.liveSideMin, Math.min(Theme.liveSideMax, root.width * 0.44)) : -1
            Layout.fillHeight: true
            readonly property real inset: root.wide && !root.compactWide ? 24 : 16
            contentHeight: playerContent.height + 2 * playerColumn.inset
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: playerContent
                x: Math.max(playerColumn.inset, (playerColumn.width - width) / 2)
                y: playerColumn.inset
                width: Math.min(playerColumn.width - 2 * playerColumn.inset, Theme.livePlayerMaxWidth)
                spacing: 16

                Loader {
                    id: sidePreview
                    objectName: "sidePreview"
                    width: parent.width
                    height: width * 9 / 16
                    active: !root.narrow && !root.loading && !root.problem
                    sourceComponent: previewComponent
                }
                EpgPanel {
                    width: parent.width
                    visible: Playback.hasCurrent
                    channelId: Playback.currentId
                    compact: false
                }
            }
        }
    }

    Component {
        id: previewComponent

        PreviewPlayer {}
    }
}
