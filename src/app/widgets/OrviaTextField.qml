pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// A labelled text field built through TvEditable: card surface fill, 1-point
// outline (accent while focused), radius 12, 14 points of inner space, the
// label in secondary text above it, the hint in muted text and, when errorText
// is set, that text in red under the field. accepted() follows Enter or Return.
FocusScope {
    id: root

    property string labelText
    // What a screen reader calls the field; the label unless told otherwise.
    property string accessibleName: root.labelText
    property string placeholderText
    property string text
    property string iconName
    property int echoMode: TextInput.Normal
    property int inputMethodHints: Qt.ImhNone
    // A validator for the typed text (IntValidator, RegularExpressionValidator...); none by default.
    property var validator: null
    property int maximumLength: 32767
    property string errorText
    // An outside focus for the field (see TvEditable); optional.
    property TvFocusNode focusNode: null
    // The TextField itself.
    readonly property Item fieldFocus: editable.field

    signal accepted()
    // Tab in the field (Shift+Tab too, unless it comes as Backtab), before the
    // focus moves on; a handler that moves the focus itself accepts the event.
    signal tabPressed(QtObject event)

    implicitWidth: 280
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width
        spacing: 6

        OrviaText {
            objectName: "fieldLabel"
            // The field carries the label as its name. Qt gives a password
            // field neither name nor description (they could give the
            // password away): there the label is read by itself, just before.
            Accessible.ignored: root.echoMode !== TextInput.Password
            width: parent.width
            visible: root.labelText.length > 0
            text: root.labelText
            color: Theme.secondaryText
            font.pixelSize: Theme.caption.pixelSize
            font.weight: 500
            elide: Text.ElideRight
        }

        TvEditable {
            id: editable
            width: parent.width
            focus: true
            focusNode: root.focusNode
            builder: Component {
                TextField {
                    id: field

                    required property TvFocusNode focusNode
                    required property bool editable

                    objectName: "textField"
                    Accessible.name: root.accessibleName
                    Accessible.description: root.errorText.length > 0 ? root.errorText : root.placeholderText
                    readOnly: !field.editable
                    text: root.text
                    echoMode: root.echoMode
                    inputMethodHints: root.inputMethodHints
                    validator: root.validator
                    maximumLength: root.maximumLength
                    placeholderText: root.placeholderText
                    placeholderTextColor: Theme.mutedText
                    color: Theme.primaryText
                    selectionColor: Theme.textSelection
                    selectedTextColor: Theme.primaryText
                    font.pixelSize: Theme.bodyRelaxed.pixelSize
                    padding: 14
                    leftPadding: root.iconName.length > 0 ? 14 + 20 + 10 : 14
                    verticalAlignment: TextInput.AlignVCenter
                    onTextChanged: if (root.text !== field.text) root.text = field.text
                    onAccepted: root.accepted()
                    Keys.onTabPressed: (event) => {
                        event.accepted = false;
                        root.tabPressed(event);
                    }

                    background: Rectangle {
                        objectName: "fieldBackground"
                        implicitWidth: 200
                        implicitHeight: 50
                        radius: Theme.radiusMedium
                        color: Theme.cardSurface
                        border.width: 1
                        border.color: field.activeFocus ? Theme.accent : Theme.outline
                    }

                    Icon {
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.iconName.length > 0
                        name: root.iconName
                        size: 20
                        color: Theme.secondaryText
                    }
                }
            }
        }

        OrviaText {
            objectName: "fieldError"
            width: parent.width
            visible: root.errorText.length > 0
            text: root.errorText
            color: Theme.error
            font.pixelSize: Theme.caption.pixelSize
            wrapMode: Text.Wrap
        }
    }
}
