import QtQuick
import Orvia

// Shows the messages of Toasts floating 16 points from the window's left,
// right and bottom edges; the newest replaces the previous one at once.
Item {
    id: root
    objectName: "toastHost"

    property string currentText: ""

    function present(text: string, durationMs: int) {
        root.currentText = text;
        hideTimer.interval = durationMs;
        hideTimer.restart();
    }

    Connections {
        target: Toasts
        function onRequested(text: string, durationMs: int) {
            root.present(text, durationMs);
        }
    }

    Timer {
        id: hideTimer
        objectName: "toastTimer"
        onTriggered: root.currentText = ""
    }

    Rectangle {
        objectName: "toast"
        visible: root.currentText.length > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: label.implicitHeight + 28
        radius: Theme.radiusMedium
        color: Theme.overlaySurface

        OrviaText {
            id: label
            objectName: "toastText"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: root.currentText
            color: Theme.primaryText
            font.pixelSize: Theme.bodyMedium.pixelSize
            wrapMode: Text.Wrap
        }
    }
}
