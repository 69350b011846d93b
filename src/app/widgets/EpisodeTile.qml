pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// One episode of a series page: the 16:9 still (the episode's image, or a box
// in the series title's colour with the code in its corner) under a play or,
// once watched, a check icon, with the watch-progress bar along its bottom;
// beside it "Bölüm N · 45 dk · İzlendi", the title on one line and the plot
// on at most two. The resume point's episode lies on the raised surface.
// Pressing it (or Enter) runs clicked().
ButtonBase {
    id: root
    objectName: "episodeTile"

    property string code
    property string episodeTitle
    property string line
    property string plot
    property string image
    // The placeholder's colour comes from the series title.
    property string seriesTitle
    property real fraction: 0
    property bool finished: false
    property bool hasProgress: false
    property bool isResumePoint: false
    property bool narrow: false

    readonly property real stillWidth: root.narrow ? Theme.episodeStillWidthNarrow : Theme.episodeStillWidth

    text: root.code + " " + root.episodeTitle
    Accessible.name: root.text
    Accessible.description: root.line
    padding: Theme.episodeTilePadding

    background: Rectangle {
        objectName: "episodeTileBackground"
        radius: Theme.radiusMedium
        color: root.isResumePoint ? Theme.raisedSurface : "transparent"

        // Pressable areas without a ring of their own show focus and hover as a tint.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.keyboardFocus ? Theme.focusHighlight : root.hovered ? Theme.hoverHighlight : "transparent"
        }
    }

    // The parts refer to each other by id; the content is then made at once
    // instead of deferred, which a button needs anyway.
    // qmllint disable deferred-property-id
    contentItem: Row {
        spacing: 14

        Item {
            id: still
            objectName: "episodeStill"
            width: root.stillWidth
            height: root.stillWidth * 9 / 16

            PosterImage {
                objectName: "episodeImage"
                anchors.fill: parent
                visible: root.image.length > 0
                imageUrl: root.image
                title: root.code
                radius: Theme.episodeStillRadius
                titleSize: Theme.episodeStillCode.pixelSize
            }

            Rectangle {
                objectName: "episodePlaceholder"
                anchors.fill: parent
                visible: root.image.length === 0
                radius: Theme.episodeStillRadius
                color: PosterStyle.tint(root.seriesTitle)

                OrviaText {
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    Accessible.ignored: true
                    text: root.code
                    color: Theme.primaryText
                    font: Theme.episodeStillCode
                }
            }

            Icon {
                objectName: "episodeStillIcon"
                anchors.centerIn: parent
                name: root.finished ? "check_circle" : "play_circle_outline"
                size: Theme.episodeStillIconSize
                color: Theme.primaryText
            }

            Rectangle {
                objectName: "episodeProgressTrack"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Theme.posterProgressHeight
                visible: root.hasProgress
                color: Theme.posterProgressTrack

                Rectangle {
                    objectName: "episodeProgressBar"
                    width: parent.width * Math.max(0, Math.min(1, root.fraction))
                    height: parent.height
                    color: Theme.accent
                }
            }
        }

        Column {
            width: root.availableWidth - still.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            OrviaText {
                objectName: "episodeLine"
                width: parent.width
                text: root.line
                color: root.finished ? Theme.success : Theme.secondaryText
                font.pixelSize: Theme.caption.pixelSize
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            OrviaText {
                objectName: "episodeTitle"
                width: parent.width
                text: root.episodeTitle
                color: Theme.primaryText
                font.pixelSize: Theme.bodyRelaxed.pixelSize
                font.weight: 600
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            OrviaText {
                objectName: "episodePlot"
                width: parent.width
                visible: root.plot.length > 0
                text: root.plot
                color: Theme.secondaryText
                font.pixelSize: Theme.caption.pixelSize
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }
    }
}
