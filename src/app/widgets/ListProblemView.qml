pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvia

// Shown in place of a list whose catalogue failed to load: what went wrong,
// the way to the playlists and a retry. expired marks a provider account
// that has run out.
Flickable {
    id: root
    objectName: "listProblemView"

    property string message: ""
    property bool expired: false

    signal retryRequested()

    readonly property string playlistsScreen: "qrc:/Orvia/screens/PlaylistsScreen.qml"

    clip: true
    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 48)
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: OrviaScrollBar {}

    Column {
        id: column
        width: Math.min(460, root.width - 48)
        x: (root.width - width) / 2
        y: Math.max(24, (root.contentHeight - implicitHeight) / 2)

        Rectangle {
            objectName: "problemCircle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: width / 2
            color: root.expired ? Theme.expiredBackground
                                : Theme.problemBackground

            Icon {
                objectName: "problemIcon"
                anchors.centerIn: parent
                name: root.expired ? "event_busy" : "cloud_off"
                size: 30
                color: root.expired ? Theme.error : Theme.secondaryText
            }
        }

        Item {
            width: 1
            height: 16
        }

        OrviaText {
            objectName: "problemTitle"
            heading: true
            width: parent.width
            text: root.expired ? "Liste hesabının süresi dolmuş" : "Liste yüklenemedi"
            color: Theme.primaryText
            font.pixelSize: Theme.titleDialog.pixelSize
            font.weight: 800
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Item {
            width: 1
            height: 8
        }

        OrviaText {
            objectName: "problemMessage"
            width: parent.width
            text: root.message
            color: Theme.secondaryText
            font.pixelSize: Theme.bodyRelaxed.pixelSize
            lineHeight: 1.45
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Item {
            width: 1
            height: 20
        }

        // Side by side when both fit, else one above the other; centred either way.
        GridLayout {
            anchors.horizontalCenter: parent.horizontalCenter
            columns: playlistsButton.implicitWidth + 12 + retryButton.implicitWidth <= column.width ? 2 : 1
            columnSpacing: 12
            rowSpacing: 12

            FilledButton {
                id: playlistsButton
                objectName: "problemPlaylistsButton"
                Layout.alignment: Qt.AlignHCenter
                text: root.expired ? "Listeleri yönet" : "Listeler"
                iconName: "playlist_play"
                onClicked: Navigation.push(root.playlistsScreen, { firstRun: false })
            }

            OutlinedButton {
                id: retryButton
                objectName: "problemRetryButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Tekrar dene"
                iconName: "refresh"
                onClicked: root.retryRequested()
            }
        }
    }
}
