pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The embedded live picture of the live screen: the live player in a 16:9
// frame with rounded corners, the "CANLI" badge, the buffering indicator and
// the error panel. With a channel current the whole frame is the way into the
// full-screen player (openFullscreen()), except "Tekrar dene", which takes its
// own taps. Without one it only asks for a channel.
Item {
    id: root
    objectName: "previewPlayer"

    // The picture was tapped (or activated with Enter) while a channel is current.
    signal openFullscreen

    // What lies around the frame: its corners are cut out in this colour
    // (the picture renders square underneath).
    property color surroundColor: Theme.pageBackground

    implicitWidth: 640
    implicitHeight: root.width * 9 / 16

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusPreview
        color: Theme.videoBackground
    }

    // Holds the shared live view while the preview exists.
    Item {
        id: videoSlot
        objectName: "previewVideo"
        anchors.fill: parent
        visible: Playback.hasCurrent
        Component.onCompleted: LiveVideo.take(videoSlot)
        Component.onDestruction: LiveVideo.release(videoSlot)
    }

    OrviaText {
        objectName: "previewPrompt"
        anchors.centerIn: parent
        visible: !Playback.hasCurrent
        text: "Bir kanal seç"
        color: Theme.secondaryText
        font.pixelSize: Theme.bodyRelaxed.pixelSize
    }

    ProgressCircle {
        objectName: "previewSpinner"
        anchors.centerIn: parent
        visible: Playback.hasCurrent && Playback.error.length === 0 && Playback.buffering
        size: Theme.videoSpinnerSize
        color: Theme.accent
    }

    Rectangle {
        objectName: "liveBadge"
        visible: Playback.hasCurrent
        x: 10
        y: 10
        width: badgeText.implicitWidth + 16
        height: badgeText.implicitHeight + 6
        radius: Theme.radiusLiveBadge
        color: Theme.alertRed

        OrviaText {
            id: badgeText
            anchors.centerIn: parent
            text: "CANLI"
            color: Theme.liveBadgeText
            font: Theme.liveBadge
        }
    }

    Icon {
        objectName: "fullscreenMark"
        visible: Playback.hasCurrent
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        name: "fullscreen"
        size: 26
        color: Theme.onVideoDim
    }

    Corner {
        turn: 0
        anchors.left: parent.left
        anchors.top: parent.top
    }
    Corner {
        turn: 1
        anchors.right: parent.right
        anchors.top: parent.top
    }
    Corner {
        turn: 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
    Corner {
        turn: 3
        anchors.left: parent.left
        anchors.bottom: parent.bottom
    }

    // The whole frame, above the picture and its marks; its background is the
    // keyboard focus border.
    ButtonBase {
        id: tapTarget
        objectName: "previewTapTarget"
        anchors.fill: parent
        enabled: Playback.hasCurrent
        visible: Playback.hasCurrent
        Accessible.name: Playback.currentName
        onClicked: root.openFullscreen()

        background: Rectangle {
            radius: Theme.radiusPreview
            color: "transparent"
            border.width: tapTarget.keyboardFocus ? 3 : 0
            border.color: Theme.accent
        }
    }

    Column {
        objectName: "previewError"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: Playback.hasCurrent && Playback.error.length > 0
        spacing: 8

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "signal_wifi_bad"
            size: Theme.videoProblemIconSize
            color: Theme.secondaryText
        }

        OrviaText {
            objectName: "previewErrorText"
            width: parent.width
            text: Playback.error
            color: Theme.primaryText
            font.pixelSize: Theme.bodyMedium.pixelSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        TextButton {
            objectName: "previewRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tekrar dene"
            onClicked: Playback.retry()
        }
    }

    // A square corner of the surround with the frame's quarter circle cut
    // out, drawn for the top left and turned into place.
    component Corner: Canvas {
        id: corner

        property int turn: 0

        width: Theme.radiusPreview
        height: Theme.radiusPreview
        rotation: corner.turn * 90
        Accessible.ignored: true
        onPaint: {
            const context = corner.getContext("2d");
            const r = corner.width;
            context.reset();
            context.fillStyle = root.surroundColor;
            context.beginPath();
            context.moveTo(0, 0);
            context.lineTo(r, 0);
            context.arc(r, r, r, -Math.PI / 2, Math.PI, true);
            context.closePath();
            context.fill();
        }
        Connections {
            target: root
            function onSurroundColorChanged() {
                corner.requestPaint();
            }
        }
    }
}
