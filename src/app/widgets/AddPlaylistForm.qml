pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// The playlist form (PlaylistForm does the work): an M3U address, or an
// Xtream server with user name and password, for a new playlist
// (playlistId 0) or an existing one. On success it asks its holder to close
// it (closeRequested); the holder closes its page when it can.
Rectangle {
    id: root
    objectName: "addPlaylistForm"

    // The playlist being changed; 0 for a new one.
    property double playlistId: 0
    readonly property PlaylistForm form: playlistForm
    readonly property bool busy: playlistForm.busy

    signal closeRequested()

    implicitHeight: column.implicitHeight + 40
    radius: Theme.radiusLarge
    color: Theme.cardSurface
    border.width: 1
    border.color: Theme.outline

    PlaylistForm {
        id: playlistForm
        state: AppState
        playlistId: root.playlistId
        onSubmitted: root.closeRequested()
    }

    // The fields and the form keep the same texts both ways: typing changes
    // the form, and the form empties the fields after an addition.
    Binding {
        target: nameField
        property: "text"
        value: playlistForm.name
    }
    Binding {
        target: addressField
        property: "text"
        value: playlistForm.address
    }
    Binding {
        target: usernameField
        property: "text"
        value: playlistForm.username
    }
    Binding {
        target: passwordField
        property: "text"
        value: playlistForm.password
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 14

        OrviaText {
            objectName: "formTitle"
            heading: true
            Layout.fillWidth: true
            text: playlistForm.editing ? playlistForm.originalName : "Yeni playlist"
            color: Theme.primaryText
            font.pixelSize: Theme.titleCard.pixelSize
            font.weight: 700
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        SegmentedButton {
            objectName: "formType"
            Layout.fillWidth: true
            model: ["Xtream Codes", "M3U URL"]
            currentIndex: playlistForm.kind === PlaylistForm.Xtream ? 0 : 1
            onActivated: (index) => playlistForm.kind = index === 0 ? PlaylistForm.Xtream : PlaylistForm.M3u
        }

        OrviaTextField {
            id: nameField
            objectName: "formName"
            Layout.fillWidth: true
            labelText: "Ad (isteğe bağlı)"
            onTextChanged: playlistForm.name = nameField.text
            onAccepted: addressField.fieldFocus.forceActiveFocus()
        }

        OrviaTextField {
            id: addressField
            objectName: "formAddress"
            Layout.fillWidth: true
            labelText: playlistForm.kind === PlaylistForm.Xtream ? "Sunucu adresi" : "M3U adresi"
            placeholderText: playlistForm.kind === PlaylistForm.Xtream ? "http://sunucu-adresi.com:8080" : "http://.../get.php?..."
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            errorText: playlistForm.addressError
            onTextChanged: playlistForm.address = addressField.text
            onAccepted: {
                if (playlistForm.kind === PlaylistForm.Xtream)
                    usernameField.fieldFocus.forceActiveFocus();
                else
                    submitButton.forceActiveFocus();
            }
        }

        OrviaTextField {
            id: usernameField
            objectName: "formUsername"
            Layout.fillWidth: true
            visible: playlistForm.kind === PlaylistForm.Xtream
            labelText: "Kullanıcı adı"
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            errorText: playlistForm.usernameError
            onTextChanged: playlistForm.username = usernameField.text
            onAccepted: passwordField.fieldFocus.forceActiveFocus()
        }

        OrviaTextField {
            id: passwordField
            objectName: "formPassword"
            Layout.fillWidth: true
            visible: playlistForm.kind === PlaylistForm.Xtream
            labelText: "Şifre"
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData | Qt.ImhHiddenText
            errorText: playlistForm.passwordError
            onTextChanged: playlistForm.password = passwordField.text
            onAccepted: playlistForm.submit()
        }

        OrviaText {
            objectName: "formError"
            Layout.fillWidth: true
            visible: playlistForm.errorText.length > 0
            text: playlistForm.errorText
            color: Theme.error
            font.pixelSize: Theme.bodyMedium.pixelSize
            lineHeight: 1.3
            wrapMode: Text.Wrap
        }

        FilledButton {
            id: submitButton
            objectName: "formSubmit"
            Layout.fillWidth: true
            text: playlistForm.editing ? "Kaydet ve yükle" : "Ekle ve yükle"
            busy: playlistForm.busy
            onClicked: playlistForm.submit()
        }
    }
}
