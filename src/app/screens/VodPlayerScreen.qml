pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// Movies and episodes full screen, on a player of their own: the picture, the
// buffering indicator, the error panel, the overlay of controls that hides
// itself and the banner counting down to the next episode. A tap shows or
// hides the overlay, a double tap seeks 10 seconds in the half it hit, keys
// follow the session's table. Pushed by a VodPlayerLauncher; the flow lives in
// the VodPlayerSession, this file binds to it and lays out.
FocusScope {
    id: root
    objectName: "vodPlayerScreen"

    property alias items: flow.items
    property alias start: flow.start
    readonly property VodPlayerSession session: flow

    function close() {
        Navigation.close(root);
    }

    focus: true
    Keys.onPressed: (event) => {
        event.accepted = flow.handleKey(event.key, event.isAutoRepeat);
    }

    Component.onCompleted: flow.begin()
    StackView.onActivated: root.forceActiveFocus()
    StackView.onRemoved: flow.close()

    VodPlayerSession {
        id: flow
        state: AppState
        onCloseRequested: root.close()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.videoBackground
    }

    VideoView {
        objectName: "vodVideo"
        anchors.fill: parent
        player: flow.player
    }

    // Taps anywhere; the controls above take their own presses first, and
    // the hidden overlay lets them through to here. A single tap waits out
    // the double-tap interval so that a double tap only seeks.
    MouseArea {
        id: gestures
        objectName: "vodGestures"

        property real lastX: 0

        anchors.fill: parent
        Accessible.ignored: true
        onClicked: (mouse) => {
            gestures.lastX = mouse.x;
            singleTap.restart();
        }
        onDoubleClicked: (mouse) => {
            singleTap.stop();
            flow.doubleTap(mouse.x, root.width);
        }

        Timer {
            id: singleTap
            interval: flow.doubleTapInterval
            onTriggered: flow.toggleControls()
        }
    }

    ProgressCircle {
        objectName: "vodSpinner"
        anchors.centerIn: parent
        visible: flow.buffering && flow.error.length === 0
        size: Theme.videoSpinnerSize
        color: Theme.accent
    }

    Column {
        objectName: "vodError"
        anchors.centerIn: parent
        width: Math.min(560, parent.width - 48)
        visible: flow.error.length > 0

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: Theme.vodErrorIconSize
            color: Theme.secondaryText
            Accessible.ignored: true
        }

        Item {
            width: 1
            height: 10
        }

        OrviaText {
            objectName: "vodErrorText"
            width: parent.width
            text: flow.error
            color: Theme.onVideo
            font: Theme.vodErrorText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Item {
            width: 1
            height: 14
        }

        FilledButton {
            objectName: "vodRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tekrar dene"
            focusPolicy: Qt.TabFocus
            onClicked: flow.retry()
        }
    }

    VodPlayerOverlay {
        objectName: "vodOverlay"
        anchors.fill: parent
        session: flow
        onCloseClicked: root.close()
        onHidden: root.forceActiveFocus()
    }

    VodNextBanner {
        objectName: "vodNextBanner"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: Theme.vodBannerRightMargin
        anchors.bottomMargin: Theme.vodBannerBottomMargin
        session: flow
        visible: flow.countdown > 0
    }
}
