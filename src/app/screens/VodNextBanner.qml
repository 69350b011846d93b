pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The banner counting down to the next item: the seconds left, the next
// item's subtitle, "İptal" to stop the count and "Şimdi oynat" to start now.
Rectangle {
    id: root

    required property VodPlayerSession session

    implicitWidth: content.implicitWidth + 2 * Theme.vodBannerPadding
    implicitHeight: content.implicitHeight + 2 * Theme.vodBannerPadding
    radius: Theme.vodBannerRadius
    color: Theme.vodBannerSurface

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 16

        Column {
            anchors.verticalCenter: parent.verticalCenter

            OrviaText {
                objectName: "vodCountdownText"
                text: "Sonraki bölüm " + root.session.countdown + " sn"
                color: Theme.secondaryText
                font: Theme.bodyMedium
            }

            OrviaText {
                objectName: "vodNextSubtitle"
                text: root.session.nextSubtitle
                color: Theme.primaryText
                font.pixelSize: Theme.bodyLarge.pixelSize
                font.weight: Font.Bold
            }
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            TextButton {
                objectName: "vodCancelNextButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "İptal"
                focusPolicy: Qt.TabFocus
                onClicked: root.session.cancelCountdown()
            }

            FilledButton {
                objectName: "vodPlayNextButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "Şimdi oynat"
                focusPolicy: Qt.TabFocus
                onClicked: root.session.next()
            }
        }
    }
}
