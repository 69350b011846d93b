pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// "Ses" and "Altyazı": the audio and subtitle tracks of the running stream,
// the selected one of each with an amber check. Choosing an entry switches
// the player to that track (this stream only; the language settings stay)
// and closes the sheet. Tracks the player announces while the sheet is open
// appear at once.
BottomSheet {
    id: root
    objectName: "tracksSheet"

    property MpvPlayer player: null

    surfaceColor: Theme.navigationSurface

    TrackChoices {
        id: audioChoices
        player: root.player
        kind: TrackChoices.Audio
    }

    TrackChoices {
        id: subtitleChoices
        player: root.player
        kind: TrackChoices.Subtitle
    }

    Component {
        id: checkMark

        Icon {
            objectName: "trackCheck"
            name: "check"
            size: 22
            color: Theme.accent
        }
    }

    Column {
        x: 16
        width: root.availableWidth - 32

        SheetSection {
            text: "Ses"
        }

        ListRow {
            objectName: "singleAudioTrack"
            width: parent.width
            visible: audioChoices.count === 0
            title: "Tek ses parçası"
            // Shown, but there is nothing to choose.
            blocked: true
            focusPolicy: Qt.NoFocus
        }

        Repeater {
            objectName: "audioTracks"
            model: audioChoices

            delegate: TrackRow {
                choices: audioChoices
            }
        }

        Item {
            width: 1
            height: 8
        }

        SheetSection {
            text: "Altyazı"
        }

        Repeater {
            objectName: "subtitleTracks"
            model: subtitleChoices

            delegate: TrackRow {
                choices: subtitleChoices
            }
        }
    }

    component SheetSection: OrviaText {
        heading: true
        leftPadding: 16
        topPadding: 8
        bottomPadding: 8
        color: Theme.secondaryText
        font.pixelSize: Theme.caption.pixelSize
    }

    component TrackRow: ListRow {
        id: row

        required property TrackChoices choices
        required property int trackId
        required property string label
        required property bool isSelected

        width: parent ? parent.width : 0
        title: row.label
        trailing: row.isSelected ? checkMark : null
        Accessible.checkable: true
        Accessible.checked: row.isSelected
        onClicked: {
            row.choices.choose(row.trackId);
            root.close();
        }
    }
}
