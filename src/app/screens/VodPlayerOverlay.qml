pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The controls over the VOD picture: the close button with the title, the
// seek and play-pause buttons in the middle, the slider with the clock texts
// at the bottom. Fades in and out with the session's overlayVisible; hidden,
// it takes no pointer input (it is disabled at once, while it fades). Pointer
// presses that hit no control fall through to the screen's tap area.
Item {
    id: root

    required property VodPlayerSession session

    // The close button was pressed.
    signal closeClicked()
    // The overlay was hidden; a control inside it may have had the focus.
    signal hidden()

    opacity: root.session.overlayVisible ? 1 : 0
    // Shown at once when told to, before the fade's first frame.
    visible: root.session.overlayVisible || root.opacity > 0
    enabled: root.session.overlayVisible
    onEnabledChanged: {
        if (!root.enabled)
            root.hidden();
    }

    Behavior on opacity {
        NumberAnimation {
            objectName: "vodOverlayFade"
            duration: 200
            easing.type: Easing.Linear
        }
    }

    Rectangle {
        objectName: "vodScrim"
        anchors.fill: parent
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.vodScrim
            }
            GradientStop {
                position: 0.3
                color: "transparent"
            }
            GradientStop {
                position: 0.6
                color: "transparent"
            }
            GradientStop {
                position: 1
                color: Theme.vodScrim
            }
        }
    }

    Row {
        id: topRow
        objectName: "vodTopRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8

        OverlayButton {
            id: closeButton
            objectName: "vodCloseButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            toolTipText: "Kapat"
            onClicked: root.closeClicked()
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: topRow.width - closeButton.width - topRow.spacing

            OrviaText {
                objectName: "vodTitle"
                width: parent.width
                text: root.session.title
                color: Theme.onVideo
                font: Theme.vodTitle
                elide: Text.ElideRight
                maximumLineCount: 1
                heading: true
            }

            OrviaText {
                objectName: "vodSubtitle"
                width: parent.width
                visible: text.length > 0
                text: root.session.subtitle
                color: Theme.secondaryText
                font: Theme.bodyMedium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Row {
        objectName: "vodCentreRow"
        anchors.centerIn: parent
        spacing: Theme.vodCentreGap

        OverlayButton {
            objectName: "vodBackButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "replay_10"
            iconSize: Theme.vodSeekIconSize
            toolTipText: "10 sn geri"
            onClicked: root.session.seekBy(-10)
        }

        ButtonBase {
            id: playButton
            objectName: "vodPlayButton"

            readonly property string label: root.session.playing ? "Duraklat" : "Oynat"

            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.TabFocus
            padding: 0
            Accessible.name: playButton.label
            onClicked: root.session.togglePlay()

            contentItem: Item {
                implicitWidth: Theme.vodPlayButtonSize
                implicitHeight: Theme.vodPlayButtonSize

                Icon {
                    anchors.centerIn: parent
                    name: root.session.playing ? "pause" : "play_arrow"
                    size: 28
                    color: Theme.inkOnAccent
                }
            }

            background: Rectangle {
                implicitWidth: Theme.vodPlayButtonSize
                implicitHeight: Theme.vodPlayButtonSize
                radius: width / 2
                color: playButton.down ? Qt.darker(Theme.accent, 1.12) : Theme.accent
                border.width: playButton.keyboardFocus ? 3 : 0
                border.color: Theme.focusedFilledBorder
            }

            OrviaToolTip {
                text: playButton.label
                visible: playButton.hovered
            }
        }

        OverlayButton {
            objectName: "vodForwardButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "forward_10"
            iconSize: Theme.vodSeekIconSize
            toolTipText: "10 sn ileri"
            onClicked: root.session.seekBy(+10)
        }
    }

    VodProgressRow {
        objectName: "vodBottomRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 20
        session: root.session
    }

    // An icon button over the picture: white, reached with Tab; a click
    // leaves the keyboard focus with the screen, so Enter still plays and
    // pauses.
    component OverlayButton: IconButton {
        iconColor: Theme.onVideo
        opacity: 1
        focusPolicy: Qt.TabFocus
    }
}
