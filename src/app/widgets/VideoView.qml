pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The picture of a player with its current subtitle. libmpv draws no
// subtitles (sub-visibility is off); the text comes from the player's
// sub-text and is drawn here.
Item {
    id: root

    property MpvPlayer player: null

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
