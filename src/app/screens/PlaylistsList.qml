pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvia

// The list layout of the playlists screen, in a column at most 560 points
// wide: the top bar, the offline pill, in first-run mode the device card and
// the watcher, the playlists, the form for a new one and the note.
FocusScope {
    id: root
    objectName: "playlistsList"

    property bool firstRun: false
    // The screen holding this layout; closed after a selection or an addition
    // when it was opened above another screen.
    property Item page: null

    // By address: Qt 6.4's Loader refuses inline components of a bound file.
    Loader {
        active: root.firstRun
        source: Qt.resolvedUrl("../widgets/RemotePlaylistWatcher.qml")
    }

    Rectangle {
        id: firstRunBar
        visible: root.firstRun
        anchors.left: parent.left
        anchors.right: parent.right
        height: root.firstRun ? 64 : 0
        color: Theme.pageBackground

        BrandMark {
            anchors.verticalCenter: parent.verticalCenter
            x: 20
            size: 26
        }
    }

    TopBar {
        id: pageBar
        visible: !root.firstRun
        anchors.top: firstRunBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: root.firstRun ? 0 : implicitHeight
        title: "Playlistler"
        showBack: true
        onBackRequested: Navigation.close(root.page)
    }

    Flickable {
        id: scroller
        anchors.top: pageBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: OrviaScrollBar {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 8
            width: Math.min(560, scroller.width - 32)
            spacing: 12

            Pill {
                objectName: "offlinePill"
                visible: AppState.offline
                text: "Çevrimdışı"
                background: Theme.raisedSurface
                textColor: Theme.accent
            }

            OrviaText {
                visible: root.firstRun
                Layout.fillWidth: true
                heading: true
                text: "Playlistini ekle"
                color: Theme.primaryText
                font.pixelSize: Theme.headlineSmall.pixelSize
                font.weight: 800
                font.letterSpacing: -0.3
            }

            OrviaText {
                visible: root.firstRun
                Layout.fillWidth: true
                text: "Xtream bilgilerini veya M3U adresini gir. Bilgilerini web sitesinden de yükleyebilirsin."
                color: Theme.secondaryText
                font.pixelSize: Theme.bodyRelaxed.pixelSize
                lineHeight: 1.4
                wrapMode: Text.Wrap
            }

            DeviceCard {
                visible: root.firstRun
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                deviceCode: AppState.deviceCode
                deviceKey: AppState.deviceKey
            }

            Repeater {
                model: AppState.playlists
                delegate: PlaylistTile {
                    Layout.fillWidth: true
                    page: root.page
                }
            }

            AddPlaylistForm {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                onCloseRequested: Navigation.close(root.page)
            }

            OrviaText {
                objectName: "contentNote"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: "Orvia yalnızca bir medya oynatıcıdır; içerik sağlamaz veya satmaz. Yalnızca erişim hakkına sahip olduğunuz içerikleri ekleyin."
                color: Theme.mutedText
                font.pixelSize: Theme.bodySmall.pixelSize
                lineHeight: 1.35
                wrapMode: Text.Wrap
            }
        }
    }
}
