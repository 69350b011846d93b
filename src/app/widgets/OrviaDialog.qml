pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvia

// A modal dialog of the look, centred in the window: card surface, radius 20,
// the title in 19 points weight 800, text in 15 points secondary with line
// height 1.45. Escape or a press outside closes it. Children go under the text.
Dialog {
    id: root

    // The dialog's message, shown above any content of its own.
    property string text

    default property alias content: body.data

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 12

    T.Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    background: Rectangle {
        color: Theme.cardSurface
        radius: Theme.radiusExtraLarge
    }

    header: OrviaText {
        objectName: "dialogTitle"
        heading: true
        visible: root.title.length > 0
        text: root.title
        color: Theme.primaryText
        font.pixelSize: Theme.titleDialog.pixelSize
        font.weight: 800
        wrapMode: Text.Wrap
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
    }

    // The content alias needs this id; the item is then made at once instead
    // of deferred, which is what the dialog wants anyway.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        id: body
        spacing: 16

        OrviaText {
            objectName: "dialogText"
            Layout.fillWidth: true
            visible: root.text.length > 0
            text: root.text
            color: Theme.secondaryText
            font.pixelSize: Theme.bodyRelaxed.pixelSize
            lineHeight: 1.45
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        visible: count > 0
        alignment: Qt.AlignRight
        spacing: 8
        padding: 16
        topPadding: 0
        background: null
        delegate: TextButton {}
    }
}
