pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// The form that adds a playlist (playlistId 0) or changes an existing one:
// an M3U address, or an Xtream server with user name and password. On
// success it asks its holder to close it (closeRequested); the holder closes
// its page when it can.
Rectangle {
    id: root
    objectName: "addPlaylistForm"

    // The playlist being changed; 0 for a new one.
    property double playlistId: 0
    readonly property bool editing: root.playlistId !== 0
    // "xtream" or "m3u".
    property string type: "xtream"
    property bool busy: false
    property string errorText
    // Required fields show their message only once a submit was tried.
    property bool validated: false
    property string originalName

    // Outlives the form, so callbacks that arrive later can tell it is gone.
    readonly property var guard: ({ alive: true })

    signal closeRequested()

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: Theme.cardSurface
    border.width: 1
    border.color: Theme.outline

    Component.onCompleted: {
        if (!root.editing)
            return;
        const source = PlaylistActions.playlist(root.playlistId);
        root.originalName = source.name ?? "";
        root.type = source.type === "m3u" ? "m3u" : "xtream";
        nameField.text = source.name ?? "";
        addressField.text = source.url ?? "";
        usernameField.text = source.username ?? "";
        passwordField.text = source.password ?? "";
    }
    Component.onDestruction: root.guard.alive = false

    function missing(field: OrviaTextField): string {
        return root.validated && field.text.trim().length === 0 ? "Zorunlu alan" : "";
    }

    function clearTexts() {
        nameField.text = "";
        addressField.text = "";
        usernameField.text = "";
        passwordField.text = "";
        root.validated = false;
    }

    function submit() {
        if (root.busy)
            return;
        const xtream = root.type === "xtream";
        root.validated = true;
        if (addressField.text.trim().length === 0
                || (xtream && (usernameField.text.trim().length === 0 || passwordField.text.trim().length === 0)))
            return;
        root.busy = true;
        root.errorText = "";

        const address = PlaylistActions.normalizedAddress(addressField.text);
        const username = xtream ? usernameField.text.trim() : null;
        const password = xtream ? passwordField.text : null;
        const typedName = nameField.text.trim();
        const guard = root.guard;

        if (!root.editing) {
            PlaylistActions.add(typedName.length > 0 ? typedName : "Listem", password, root.type, address, username,
                function (error) {
                    if (!guard.alive)
                        return;
                    if (error.length > 0) {
                        root.errorText = error;
                    } else {
                        root.clearTexts();
                        if (AppState.catalogError.length > 0)
                            root.errorText = "Playlist kaydedildi ancak yüklenemedi: " + AppState.catalogError
                                + "\nBilgileri kontrol edip listeden tekrar seçebilir veya silebilirsin.";
                        else
                            root.closeRequested();
                    }
                    if (guard.alive)
                        root.busy = false;
                });
            return;
        }

        const id = root.playlistId;
        PlaylistActions.update(id, typedName.length > 0 ? typedName : root.originalName, password, root.type,
            address, username, function (error) {
                if (!guard.alive)
                    return;
                if (error.length > 0)
                    root.errorText = error;
                else if (AppState.activeId === id && AppState.catalogError.length > 0)
                    root.errorText = "Kaydedildi ancak liste yüklenemedi: " + AppState.catalogError;
                else
                    root.closeRequested();
                if (guard.alive)
                    root.busy = false;
            });
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 14

        Text {
            objectName: "formTitle"
            Layout.fillWidth: true
            text: root.editing ? root.originalName : "Yeni playlist"
            color: Theme.primaryText
            font.pixelSize: 18
            font.weight: 700
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        SegmentedButton {
            objectName: "formType"
            Layout.fillWidth: true
            model: ["Xtream Codes", "M3U URL"]
            currentIndex: root.type === "xtream" ? 0 : 1
            onActivated: (index) => root.type = index === 0 ? "xtream" : "m3u"
        }

        OrviaTextField {
            id: nameField
            objectName: "formName"
            Layout.fillWidth: true
            labelText: "Ad (isteğe bağlı)"
            onAccepted: addressField.fieldFocus.forceActiveFocus()
        }

        OrviaTextField {
            id: addressField
            objectName: "formAddress"
            Layout.fillWidth: true
            labelText: root.type === "xtream" ? "Sunucu adresi" : "M3U adresi"
            placeholderText: root.type === "xtream" ? "http://sunucu-adresi.com:8080" : "http://.../get.php?..."
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            errorText: root.missing(addressField)
            onAccepted: {
                if (root.type === "xtream")
                    usernameField.fieldFocus.forceActiveFocus();
                else
                    submitButton.forceActiveFocus();
            }
        }

        OrviaTextField {
            id: usernameField
            objectName: "formUsername"
            Layout.fillWidth: true
            visible: root.type === "xtream"
            labelText: "Kullanıcı adı"
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            errorText: root.missing(usernameField)
            onAccepted: passwordField.fieldFocus.forceActiveFocus()
        }

        OrviaTextField {
            id: passwordField
            objectName: "formPassword"
            Layout.fillWidth: true
            visible: root.type === "xtream"
            labelText: "Şifre"
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData | Qt.ImhHiddenText
            errorText: root.missing(passwordField)
            onAccepted: root.submit()
        }

        Text {
            objectName: "formError"
            Layout.fillWidth: true
            visible: root.errorText.length > 0
            text: root.errorText
            color: Theme.error
            font.pixelSize: 14
            lineHeight: 1.3
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }

        FilledButton {
            id: submitButton
            objectName: "formSubmit"
            Layout.fillWidth: true
            text: root.editing ? "Kaydet ve yükle" : "Ekle ve yükle"
            busy: root.busy
            onClicked: root.submit()
        }
    }
}
