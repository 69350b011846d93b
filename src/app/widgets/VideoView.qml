pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The picture of a player with its current subtitle. libmpv draws no
// subtitles (sub-visibility is off); the text comes from the player's
// sub-text and is drawn here. While its video plays the view keeps the
// display awake; when the application goes to the background it pauses the
// player and leaves it paused on return.
Item {
    id: root

    property MpvPlayer player: null

    // A stopped player still reads playing (stop leaves mpv unpaused), but
    // its picture is gone: a decoded picture tells a running video apart.
    KeepDisplayAwake {
        active: root.player !== null && root.player.playing && root.player.videoWidth > 0 && root.visible
    }

    // Hidden or suspended only: a desktop window that merely lost the focus
    // is still being watched.
    Connections {
        target: Application

        function onStateChanged() {
            const state = Application.state;
            if (root.player && (state === Qt.ApplicationSuspended || state === Qt.ApplicationHidden))
                root.player.pause();
        }
    }

    VideoItem {
        objectName: "videoItem"
        anchors.fill: parent
        player: root.player
    }

    OrviaText {
        id: subtitle

        objectName: "subtitleText"
        text: root.player ? root.player.subtitleText : ""
        visible: text.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.subtitleBottomMargin
        width: Math.min(implicitWidth, root.width)
        leftPadding: Theme.subtitleSidePadding
        rightPadding: Theme.subtitleSidePadding
        color: Theme.subtitleText
        font.pixelSize: Theme.subtitleFontSize
        font.weight: Font.Normal
        lineHeight: Theme.subtitleLineHeight
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap

        Rectangle {
            anchors.fill: parent
            z: -1
            color: Theme.subtitleBackground
        }
    }
}
