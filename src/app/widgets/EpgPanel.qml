pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The programme panel of one channel: number and name, the programme on air
// with its times and progress, and the next one (compact) or two. Under the
// preview of the live screen in its full form, in the player's bottom bar in
// its compact form. What it shows comes from its ProgrammeGuide, which reads
// the time on every redraw of the screen around it; the panel has no timer.
Item {
    id: root
    objectName: "epgPanel"

    property string channelId
    // The catalogue's, unless the caller knows better.
    property int number: guide.channelNumber
    property string name: guide.channelName
    property bool compact: false
    readonly property ProgrammeGuide flow: guide

    implicitWidth: 400
    implicitHeight: column.implicitHeight

    ProgrammeGuide {
        id: guide
        state: AppState
        playback: Playback
        channelId: root.channelId
        compact: root.compact
    }

    // Every reappearance is a redraw.
    onVisibleChanged: if (root.visible) guide.refresh()

    Column {
        id: column
        width: root.width

        OrviaText {
            objectName: "epgChannelLine"
            width: parent.width
            text: root.number + " · " + root.name
            color: Theme.secondaryText
            font: Theme.epgChannelLine
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        OrviaText {
            objectName: "epgHeadline"
            width: parent.width
            text: guide.headline
            color: Theme.primaryText
            font: root.compact ? Theme.epgTitleCompact : Theme.epgTitle
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Row {
            id: progressRow
            objectName: "epgProgressRow"
            width: parent.width
            visible: guide.hasOnAir
            topPadding: Theme.epgProgressGap
            spacing: Theme.epgProgressGap

            OrviaText {
                id: startTime
                objectName: "epgStart"
                text: guide.onAir.start
                color: Theme.secondaryText
                font: Theme.epgTime
            }

            Rectangle {
                objectName: "epgProgressTrack"
                anchors.verticalCenter: startTime.verticalCenter
                width: Math.max(0, progressRow.width - startTime.width - endTime.width - 2 * progressRow.spacing)
                height: Theme.epgProgressHeight
                radius: Theme.epgProgressRadius
                color: Theme.epgProgressTrack
                Accessible.role: Accessible.ProgressBar
                Accessible.name: guide.onAir.title

                Rectangle {
                    objectName: "epgProgressFill"
                    width: parent.width * guide.onAir.progress
                    height: parent.height
                    radius: Theme.epgProgressRadius
                    color: Theme.epgProgressFill
                    visible: width > 0
                }
            }

            OrviaText {
                id: endTime
                objectName: "epgEnd"
                text: guide.onAir.end
                color: Theme.secondaryText
                font: Theme.epgTime
            }
        }

        Repeater {
            model: guide.upcoming

            delegate: Row {
                id: line
                objectName: "epgUpcoming"

                required property int index
                required property string title
                required property string start

                width: column.width
                topPadding: Theme.epgUpcomingGap
                Accessible.role: Accessible.StaticText
                Accessible.name: lead.text + line.title

                OrviaText {
                    id: lead
                    objectName: "epgUpcomingLead"
                    text: "Sonra " + line.start + "  "
                    color: Theme.secondaryText
                    font: Theme.epgUpcoming
                    Accessible.ignored: true
                }

                OrviaText {
                    objectName: "epgUpcomingTitle"
                    width: line.width - lead.width
                    text: line.title
                    color: Theme.primaryText
                    font: Theme.epgUpcoming
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }
        }
    }
}
