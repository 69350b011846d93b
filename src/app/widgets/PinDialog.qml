pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvia

// The dialog of askPin: the title, the message in grey when there is one
// (the dialog's text), and one field for exactly four digits hidden with "•".
// It ends with finished(pin) once: the digits after "Tamam" or Enter, null
// after "Vazgeç", Escape or a press outside.
OrviaDialog {
    id: root
    objectName: "pinDialog"

    // The digits entered so far.
    property string pin: ""
    readonly property bool complete: root.pin.length === 4
    property bool confirmed: false

    signal finished(var answer)

    function confirm() {
        if (!root.complete)
            return;
        root.confirmed = true;
        root.close();
    }

    width: Math.min(360, (parent ? parent.width : 360) - 48)

    onOpened: editable.field.forceActiveFocus()
    onClosed: root.finished(root.confirmed ? root.pin : null)

    TvEditable {
        id: editable
        objectName: "pinEditable"
        Layout.fillWidth: true
        focus: true
        builder: Component {
            // From the template: the basic style hides the hint of a centred
            // field while it has the focus, and this one has it at once.
            T.TextField {
                id: field

                required property TvFocusNode focusNode
                required property bool editable

                objectName: "pinField"
                Accessible.name: root.title
                Accessible.description: root.text
                readOnly: !field.editable
                implicitWidth: Math.max(field.implicitBackgroundWidth + field.leftInset + field.rightInset,
                    field.contentWidth + field.leftPadding + field.rightPadding)
                implicitHeight: Math.max(field.implicitBackgroundHeight + field.topInset + field.bottomInset,
                    field.contentHeight + field.topPadding + field.bottomPadding)
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: Theme.pinDigits.pixelSize
                font.weight: 700
                font.letterSpacing: 18
                color: Theme.primaryText
                selectionColor: Theme.textSelection
                selectedTextColor: Theme.primaryText
                placeholderText: "••••"
                placeholderTextColor: Theme.mutedText
                echoMode: TextInput.Password
                passwordCharacter: "•"
                maximumLength: 4
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator {
                    regularExpression: /[0-9]{0,4}/
                }
                // The letter spacing also follows the last digit; this keeps
                // the digits in the middle.
                leftPadding: 14 + 18
                rightPadding: 14
                topPadding: 14
                bottomPadding: 14
                onTextChanged: root.pin = field.text
                onAccepted: root.confirm()

                OrviaText {
                    objectName: "pinHint"
                    Accessible.ignored: true
                    x: field.leftPadding
                    y: field.topPadding
                    width: field.width - field.leftPadding - field.rightPadding
                    height: field.height - field.topPadding - field.bottomPadding
                    visible: field.length === 0 && field.preeditText.length === 0
                    text: field.placeholderText
                    font: field.font
                    color: field.placeholderTextColor
                    horizontalAlignment: field.horizontalAlignment
                    verticalAlignment: field.verticalAlignment
                }

                background: Rectangle {
                    objectName: "pinFieldBackground"
                    implicitWidth: 200
                    implicitHeight: 64
                    radius: Theme.radiusMedium
                    color: Theme.cardSurface
                    border.width: 1
                    border.color: field.activeFocus ? Theme.accent : Theme.outline
                }
            }
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 16

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 8

            TextButton {
                objectName: "pinCancel"
                text: "Vazgeç"
                onClicked: root.close()
            }

            TextButton {
                objectName: "pinConfirm"
                text: "Tamam"
                enabled: root.complete
                onClicked: root.confirm()
            }
        }
    }
}
