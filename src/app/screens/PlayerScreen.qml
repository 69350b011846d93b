pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// The full-screen live player: the live picture over the whole window, the
// buffering indicator, the error panel, and an overlay of controls that
// hides itself. Taps show or hide the overlay, vertical swipes and the arrow
// and channel keys zap, Escape closes. Full screen while the page is on top;
// closing leaves the channel playing. The flow (timer, zapping, key table)
// lives in the PlayerOverlay; this file binds to it and lays out.
FocusScope {
    id: root
    objectName: "playerScreen"

    readonly property PlayerOverlay flow: overlay

    function close() {
        Navigation.close(root);
    }

    focus: true
    Keys.onPressed: (event) => {
        event.accepted = overlay.handleKey(event.key, event.isAutoRepeat);
    }

    StackView.onActivating: {
        LiveVideo.take(videoSlot);
        overlay.enter();
    }
    StackView.onActivated: root.forceActiveFocus()
    StackView.onDeactivating: {
        overlay.leave();
        LiveVideo.release(videoSlot);
    }

    PlayerOverlay {
        id: overlay
        playback: Playback
        state: AppState
        onCloseRequested: root.close()
        onTracksRequested: tracksSheet.open()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.videoBackground
    }

    // Takes the shared live view from the preview below while on top, and
    // gives it back when it closes.
    Item {
        id: videoSlot
        objectName: "playerVideo"
        anchors.fill: parent
        Component.onDestruction: LiveVideo.release(videoSlot)
    }

    // Taps and vertical swipes anywhere; the controls above take their own
    // presses first, and the hidden overlay lets them through to here.
    MouseArea {
        id: gestures
        objectName: "playerGestures"

        property real pressX: 0
        property real pressY: 0
        property bool swiping: false
        property bool moved: false

        anchors.fill: parent
        Accessible.ignored: true
        preventStealing: true
        onPressed: (mouse) => {
            gestures.pressX = mouse.x;
            gestures.pressY = mouse.y;
            gestures.swiping = false;
            gestures.moved = false;
        }
        onPositionChanged: (mouse) => {
            const threshold = Qt.styleHints.startDragDistance;
            if (Math.abs(mouse.y - gestures.pressY) > threshold)
                gestures.swiping = true;
            if (Math.abs(mouse.x - gestures.pressX) > threshold)
                gestures.moved = true;
        }
        onReleased: (mouse) => {
            if (gestures.swiping)
                overlay.endSwipe(mouse.y - gestures.pressY);
            else if (!gestures.moved)
                overlay.toggle();
        }
    }

    ProgressCircle {
        objectName: "playerSpinner"
        anchors.centerIn: parent
        visible: Playback.error.length === 0 && Playback.buffering
        size: Theme.videoSpinnerSize
        color: Theme.accent
    }

    Column {
        objectName: "playerError"
        anchors.centerIn: parent
        width: Math.min(560, parent.width - 48)
        visible: Playback.hasCurrent && Playback.error.length > 0
        spacing: 12

        OrviaText {
            objectName: "playerErrorText"
            width: parent.width
            text: Playback.error
            color: Theme.onVideo
            font.pixelSize: Theme.titleCard.pixelSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        FilledButton {
            objectName: "playerRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tekrar dene"
            onClicked: Playback.retry()
        }
    }

    // Hidden, it takes no pointer input (it is disabled at once, while it
    // fades), and a control inside it gives the keyboard focus back.
    FocusScope {
        id: overlayLayer
        objectName: "playerOverlay"
        anchors.fill: parent
        opacity: overlay.overlayVisible ? 1 : 0
        // Shown at once when told to, before the fade's first frame.
        visible: overlay.overlayVisible || overlayLayer.opacity > 0
        enabled: overlay.overlayVisible
        onEnabledChanged: {
            if (!overlayLayer.enabled && !tracksSheet.opened)
                root.forceActiveFocus();
        }

        Behavior on opacity {
            NumberAnimation {
                objectName: "overlayFade"
                duration: 200
                easing.type: Easing.Linear
            }
        }

        Rectangle {
            objectName: "playerTopBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: topRow.implicitHeight + 16 + 40
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Theme.playerTopScrim
                }
                GradientStop {
                    position: 1
                    color: "transparent"
                }
            }

            Item {
                id: topRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 16
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                implicitHeight: closeButton.implicitHeight

                PlayerButton {
                    id: closeButton
                    objectName: "closeButton"
                    anchors.left: parent.left
                    iconName: "arrow_back"
                    toolTipText: "Kapat"
                    onClicked: root.close()
                }

                Row {
                    anchors.right: parent.right

                    PlayerButton {
                        objectName: "previousButton"
                        iconName: "keyboard_arrow_up"
                        toolTipText: "Önceki kanal"
                        onClicked: overlay.step(-1)
                    }

                    PlayerButton {
                        objectName: "nextButton"
                        iconName: "keyboard_arrow_down"
                        toolTipText: "Sonraki kanal"
                        onClicked: overlay.step(+1)
                    }

                    PlayerButton {
                        objectName: "tracksButton"
                        iconName: "subtitles"
                        toolTipText: "Ses ve altyazı"
                        onClicked: overlay.beginTracks()
                    }
                }
            }
        }

        Rectangle {
            objectName: "playerBottomBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 48 + programmeSlot.height + 20
            visible: Playback.hasCurrent
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "transparent"
                }
                GradientStop {
                    position: 1
                    color: Theme.playerBottomScrim
                }
            }

            // The channel logo and the compact programme panel, aligned
            // along their bottom edges.
            Item {
                id: programmeSlot
                objectName: "programmeSlot"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.bottomMargin: 20
                height: Math.max(playerLogo.height, programme.implicitHeight)

                ChannelLogo {
                    id: playerLogo
                    objectName: "playerLogo"
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    size: Theme.playerLogoSize
                    logo: Playback.currentLogo
                    name: Playback.currentName
                    initials: Playback.currentInitials
                }

                EpgPanel {
                    id: programme
                    objectName: "playerProgramme"
                    anchors.left: playerLogo.right
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    channelId: Playback.currentId
                    compact: true
                }
            }
        }
    }

    TracksSheet {
        id: tracksSheet
        player: Playback.player
        onClosed: {
            // The keys are the screen's again.
            root.forceActiveFocus();
            overlay.endTracks();
        }
    }

    // An icon button over the picture: white, never dimmed while the
    // overlay fades out disabled. Reached with Tab, but a click leaves the
    // keyboard focus with the screen, so Enter still toggles the overlay.
    component PlayerButton: IconButton {
        iconColor: Theme.onVideo
        opacity: 1
        focusPolicy: Qt.TabFocus
    }
}
