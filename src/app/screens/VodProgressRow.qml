pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// The bottom row of the VOD overlay: elapsed time, the slider, the time
// left and, with a next item, "Sonraki bölüm". The slider moves only once the
// duration is known; while it is dragged the session's slider value (and so
// both times) follows the thumb, and letting go seeks there. Qt 6.4 has no
// font features to ask for tabular figures: the clock texts take the width
// of their widest form, so the slider never moves as the time runs (the
// default font's digits are of one width already).
Row {
    id: root

    required property VodPlayerSession session

    spacing: 12

    TextMetrics {
        id: clockWidth
        font.pixelSize: Theme.bodyMedium.pixelSize
        text: root.session.duration >= 3600 ? "-0:00:00" : "-00:00"
    }

    OrviaText {
        id: elapsed
        objectName: "vodElapsed"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.ceil(clockWidth.advanceWidth)
        text: root.session.elapsedText
        color: Theme.onVideo
        font.pixelSize: Theme.bodyMedium.pixelSize
    }

    Slider {
        id: slider
        objectName: "vodSlider"
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - elapsed.width - remaining.width - (nextButton.visible ? nextButton.width + 12 : 0)
            - root.spacing * 2
        from: 0
        to: root.session.sliderMaximum
        value: root.session.sliderValue
        enabled: root.session.canDrag
        focusPolicy: Qt.NoFocus
        Accessible.name: "Konum"
        onPressedChanged: {
            if (slider.pressed)
                root.session.beginDrag(slider.value);
            else
                root.session.endDrag(slider.value);
        }
        onMoved: root.session.dragTo(slider.value)

        background: Item {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            implicitWidth: 200
            implicitHeight: 4
            width: slider.availableWidth
            height: 4

            Rectangle {
                anchors.fill: parent
                radius: 2
                color: Theme.vodSliderInactive
            }

            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.accent
            }
        }

        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            implicitWidth: 14
            implicitHeight: 14
            radius: 7
            color: Theme.accent
        }
    }

    OrviaText {
        id: remaining
        objectName: "vodRemaining"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.ceil(clockWidth.advanceWidth)
        horizontalAlignment: Text.AlignRight
        text: root.session.remainingText
        color: Theme.onVideo
        font.pixelSize: Theme.bodyMedium.pixelSize
    }

    TextButton {
        id: nextButton
        objectName: "vodNextButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.session.hasNext
        iconName: "skip_next"
        text: "Sonraki bölüm"
        focusPolicy: Qt.TabFocus
        onClicked: root.session.next()
    }
}
