pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A movie's page (opened by VodDetails.open with "m" + stream id): poster,
// title and facts, play or resume, "Baştan başla" for a resumable entry, the
// favourite; then the watch progress, the plot, genre, cast and director as
// far as the details give them. It follows the VOD state, so the progress
// the player saved shows on return.
FocusScope {
    id: root
    objectName: "movieDetailScreen"

    property string itemId
    // Opens the VOD player; a page embedding the screen may put another in its place.
    property VodPlayerLauncher launcher: ownLauncher
    readonly property MovieDetailFlow flow: movieFlow

    MovieDetailFlow {
        id: movieFlow
        vodState: VodState
        itemId: root.itemId
        onPlayRequested: (items, startSeconds) => root.launcher.open(items, startSeconds)
    }

    VodPlayerLauncher {
        id: ownLauncher
    }

    DetailScaffold {
        id: scaffold
        anchors.fill: parent
        title: movieFlow.title
        posterUrl: movieFlow.posterUrl
        facts: movieFlow.facts
        quality: movieFlow.quality
        onBackRequested: Navigation.close(root)

        actions: [
            FilledButton {
                objectName: "playButton"
                focus: true
                text: movieFlow.playLabel
                iconName: "play_arrow"
                enabled: movieFlow.found
                onClicked: movieFlow.play()
            },
            OutlinedButton {
                objectName: "restartButton"
                visible: movieFlow.resumable
                text: "Baştan başla"
                iconName: "replay"
                onClicked: movieFlow.restart()
            },
            FavButton {
                visible: movieFlow.found
                favorite: movieFlow.favorite
                onClicked: movieFlow.toggleFavorite()
            }
        ]

        Rectangle {
            objectName: "movieProgress"
            visible: movieFlow.resumable
            width: parent.width
            height: Theme.detailProgressHeight
            radius: height / 2
            color: Theme.outline
            Accessible.role: Accessible.ProgressBar

            Rectangle {
                objectName: "movieProgressBar"
                width: parent.width * movieFlow.progressFraction
                height: parent.height
                radius: parent.radius
                color: Theme.accent
            }
        }

        Item {
            objectName: "detailSpinner"
            visible: movieFlow.loading
            width: parent.width
            height: Theme.detailSpinnerSize

            ProgressCircle {
                anchors.centerIn: parent
                size: Theme.detailSpinnerSize
            }
        }

        OrviaText {
            objectName: "detailPlot"
            visible: movieFlow.plot.length > 0
            width: parent.width
            text: movieFlow.plot
            color: Theme.primaryText
            font.pixelSize: Theme.bodyRelaxed.pixelSize
            lineHeight: 1.35
            wrapMode: Text.Wrap
        }

        InfoBlock {
            visible: movieFlow.genre.length > 0
            width: parent.width
            label: "Tür"
            text: movieFlow.genre
        }

        InfoBlock {
            visible: movieFlow.cast.length > 0
            width: parent.width
            label: "Oyuncular"
            text: movieFlow.cast
        }

        InfoBlock {
            visible: movieFlow.director.length > 0
            width: parent.width
            label: "Yönetmen"
            text: movieFlow.director
        }
    }
}
