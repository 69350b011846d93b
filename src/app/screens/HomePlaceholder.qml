pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvia

// Stands in for the home shell: the playlist names, the active one marked,
// the number of channels of the active playlist, the way to the playlists
// screen and the connection test; beside them the live preview over the
// channels of the selection. A first tap on a channel plays it, a second tap
// or a tap on the preview opens the full-screen player. The remembered
// channel starts once the list has channels.
Rectangle {
    id: root
    objectName: "homeScreen"

    property bool resumed: false

    function openFullscreen() {
        Navigation.push(Qt.resolvedUrl("PlayerScreen.qml"), {});
    }

    function onChannelTap(channelId: string) {
        AppState.rememberChannel(channelId);
        if (Playback.currentId === channelId)
            root.openFullscreen();
        else
            Playback.playFrom(channelId, AppState.shownChannels);
    }

    function resumeOnce() {
        if (root.resumed || AppState.channelCount === 0)
            return;
        root.resumed = true;
        resumeTimer.start();
    }

    color: Theme.pageBackground
    Component.onCompleted: root.resumeOnce()

    // After the current frame.
    Timer {
        id: resumeTimer
        interval: 0
        onTriggered: Playback.resumeLastChannel()
    }

    Connections {
        target: AppState
        function onLiveChanged() {
            root.resumeOnce();
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        Column {
            Layout.preferredWidth: 360
            Layout.alignment: Qt.AlignVCenter
            spacing: 16

            BrandMark {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 26
            }

            Repeater {
                objectName: "playlistNames"
                model: AppState.playlists

                delegate: OrviaText {
                    id: playlistName

                    required property string name
                    required property bool active

                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
                    text: playlistName.name
                    color: playlistName.active ? Theme.accent : Theme.primaryText
                    font.pixelSize: Theme.titleCard.pixelSize
                    font.weight: playlistName.active ? 700 : 400
                    elide: Text.ElideRight
                }
            }

            OrviaText {
                objectName: "channelCount"
                width: parent.width
                text: AppState.channelCount + " kanal"
                color: Theme.secondaryText
                font.pixelSize: Theme.bodyLarge.pixelSize
                horizontalAlignment: Text.AlignHCenter
            }

            OutlinedButton {
                objectName: "managePlaylistsButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Playlistleri yönet"
                iconName: "playlist_play"
                // By address: a page made from a component of this screen would stop
                // working when the gate replaces this screen below it.
                onClicked: Navigation.push(Qt.resolvedUrl("PlaylistsScreen.qml"), {})
            }

            ConnectionTestTile {
                visible: AppState.hasActive
                width: parent.width
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16

            PreviewPlayer {
                Layout.fillWidth: true
                Layout.maximumWidth: 860
                Layout.preferredHeight: width * 9 / 16
                onOpenFullscreen: root.openFullscreen()
            }

            ListView {
                id: channels
                objectName: "channelList"
                Layout.fillWidth: true
                Layout.maximumWidth: 860
                Layout.fillHeight: true
                clip: true
                model: AppState.shownChannels
                Accessible.role: Accessible.List
                Accessible.name: AppState.selectionLabel
                ScrollBar.vertical: OrviaScrollBar {}

                delegate: ListRow {
                    id: row

                    required property string channelId
                    required property string name
                    required property string categoryLine

                    width: ListView.view.width
                    title: row.name
                    subtitle: row.categoryLine
                    selected: Playback.currentId === row.channelId
                    onClicked: root.onChannelTap(row.channelId)
                }
            }
        }
    }
}
