pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A question with two answers. answered(true) follows the confirm button;
// the cancel button, Escape and a press outside all answer no. Each opening
// is answered exactly once.
OrviaDialog {
    id: root

    property string cancelText: "Vazgeç"
    property string confirmText
    property bool destructive: false

    property bool answeredThisTime: false

    signal answered(bool yes)

    function answer(yes: bool) {
        if (root.answeredThisTime)
            return;
        root.answeredThisTime = true;
        root.answered(yes);
        root.close();
    }

    onAboutToShow: root.answeredThisTime = false
    onClosed: root.answer(false)

    footer: Item {
        implicitHeight: buttons.implicitHeight + 16

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 8

            TextButton {
                objectName: "cancelButton"
                text: root.cancelText
                onClicked: root.answer(false)
            }

            TextButton {
                objectName: "confirmButton"
                text: root.confirmText
                destructive: root.destructive
                onClicked: root.answer(true)
            }
        }
    }
}
