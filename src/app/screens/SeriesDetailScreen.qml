pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A series' page (opened by VodDetails.open with "s" + series id): poster,
// title and facts, the play button at the resume point ("S01B03 devam et",
// "S01B04 izle"), the favourite; then plot, genre and cast, the season chips
// (from two seasons on) and the episodes of the season shown. It follows the
// VOD state, so the progress the player saved shows on return.
FocusScope {
    id: root
    objectName: "seriesDetailScreen"

    property string itemId
    // Opens the VOD player; a page embedding the screen may put another in its place.
    property VodPlayerLauncher launcher: ownLauncher
    readonly property SeriesDetailFlow flow: seriesFlow

    SeriesDetailFlow {
        id: seriesFlow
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
        title: seriesFlow.title
        posterUrl: seriesFlow.posterUrl
        facts: seriesFlow.facts
        quality: seriesFlow.quality
        onBackRequested: Navigation.close(root)

        actions: [
            FilledButton {
                objectName: "playButton"
                focus: true
                text: seriesFlow.playLabel
                iconName: "play_arrow"
                enabled: seriesFlow.hasResumePoint
                onClicked: seriesFlow.playResumePoint()
            },
            FavButton {
                visible: seriesFlow.found
                favorite: seriesFlow.favorite
                onClicked: seriesFlow.toggleFavorite()
            }
        ]

        OrviaText {
            objectName: "detailPlot"
            visible: seriesFlow.plot.length > 0
            width: parent.width
            text: seriesFlow.plot
            color: Theme.primaryText
            font.pixelSize: Theme.bodyRelaxed.pixelSize
            lineHeight: 1.35
            wrapMode: Text.Wrap
        }

        InfoBlock {
            visible: seriesFlow.genre.length > 0
            width: parent.width
            label: "Tür"
            text: seriesFlow.genre
        }

        InfoBlock {
            visible: seriesFlow.cast.length > 0
            width: parent.width
            label: "Oyuncular"
            text: seriesFlow.cast
        }

        Item {
            objectName: "detailSpinner"
            visible: seriesFlow.loading
            width: parent.width
            height: Theme.detailSpinnerSize

            ProgressCircle {
                anchors.centerIn: parent
                size: Theme.detailSpinnerSize
            }
        }

        OrviaText {
            objectName: "episodesError"
            visible: seriesFlow.errorText.length > 0
            width: parent.width
            text: seriesFlow.errorText
            color: Theme.secondaryText
            font.pixelSize: Theme.bodyRelaxed.pixelSize
            wrapMode: Text.Wrap
        }

        OrviaText {
            objectName: "noEpisodes"
            visible: seriesFlow.noEpisodes
            width: parent.width
            text: "Bu dizide bölüm yok."
            color: Theme.secondaryText
            font.pixelSize: Theme.bodyRelaxed.pixelSize
        }

        ListView {
            objectName: "seasonChips"
            visible: count > 0
            width: parent.width
            height: 34
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: seriesFlow.seasonChips
            Accessible.role: Accessible.List

            delegate: Chip {
                required property string chipId
                required property string label
                text: label
                selected: Number(chipId) === seriesFlow.shownSeason
                onClicked: seriesFlow.selectSeason(Number(chipId))
            }
        }

        Column {
            objectName: "episodeList"
            width: parent.width
            spacing: 4

            Repeater {
                model: seriesFlow.episodes

                EpisodeTile {
                    required property string episodeId
                    required property string title
                    required code
                    required line
                    required plot
                    required image
                    required fraction
                    required finished
                    required hasProgress
                    required isResumePoint

                    width: parent ? parent.width : 0
                    episodeTitle: title
                    seriesTitle: seriesFlow.title
                    narrow: !scaffold.wide
                    onClicked: seriesFlow.playEpisode(episodeId)
                }
            }
        }
    }
}
