pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The error page of a failed boot, with its retry button.
Rectangle {
    id: root
    objectName: "fatalScreen"

    // The boot's message; empty when it gave none.
    required property string message

    signal retryRequested()

    color: Theme.pageBackground

    Column {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 560)
        spacing: 20

        BrandMark {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 32
        }

        OrviaText {
            objectName: "fatalMessage"
            width: parent.width
            text: root.message.length > 0 ? root.message : "Bir hata oluştu"
            color: Theme.primaryText
            font.pixelSize: Theme.bodyLarge.pixelSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        FilledButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tekrar dene"
            onClicked: root.retryRequested()
        }
    }
}
