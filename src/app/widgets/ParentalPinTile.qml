pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// The settings row of the parental PIN: creates a PIN when there is none,
// otherwise asks for the current one and offers to change or remove it.
// Messages are told only while the row is still shown.
ListRow {
    id: root
    objectName: "parentalPinTile"

    title: AppState.hasPin ? "Aile PIN'i açık" : "Aile PIN'i oluştur"
    subtitle: AppState.hasPin ? "Yetişkin içerikleri açmak için PIN gerekir" : "Yetişkin içerik ayarını PIN ile kilitle"
    leading: Component {
        Icon {
            objectName: "parentalPinIcon"
            name: AppState.hasPin ? "lock" : "lock_open"
            size: 24
            color: AppState.hasPin ? Theme.accent : Theme.secondaryText
        }
    }

    onClicked: {
        if (AppState.hasPin)
            root.manage();
        else
            root.create();
    }

    function shown(): bool {
        return Parental.isShown(root);
    }

    function create() {
        Parental.askPin(root, "Yeni PIN", "4 haneli bir PIN belirle.", first => {
            if (first === null || !root.shown())
                return;
            Parental.askPin(root, "PIN'i tekrar gir", null, second => {
                if (second === null || !root.shown())
                    return;
                if (first !== second) {
                    Toasts.show("PIN'ler eşleşmedi, tekrar dene", 0);
                    return;
                }
                PinActions.set(first, error => {
                    if (error.length > 0) {
                        if (root.shown())
                            Toasts.show(error, 0);
                        return;
                    }
                    if (AppState.showAdult)
                        AppState.setShowAdult(false);
                    if (root.shown())
                        Toasts.show("Aile PIN'i oluşturuldu", 0);
                });
            });
        });
    }

    function manage() {
        Parental.askPin(root, "Mevcut PIN", "Devam etmek için şu anki PIN'i gir.", pin => {
            if (pin === null || !root.shown())
                return;
            PinActions.check(pin, (error, matched) => {
                if (!root.shown())
                    return;
                if (!matched)
                    Toasts.show(error.length > 0 ? error : "PIN yanlış", 0);
                else
                    choice.open();
            });
        });
    }

    function remove() {
        PinActions.set("", error => {
            if (root.shown())
                Toasts.show(error.length > 0 ? error : "Aile PIN'i kaldırıldı", 0);
        });
    }

    // "PIN'i değiştir" or "PIN'i kaldır"; dismissing it changes nothing.
    OrviaDialog {
        id: choice
        objectName: "pinChoiceDialog"
        title: "Aile PIN'i"

        onOpened: changeButton.forceActiveFocus()

        Column {
            objectName: "pinChoiceContent"
            Layout.fillWidth: true
            spacing: 4

            TextButton {
                id: changeButton
                objectName: "changePinButton"
                text: "PIN'i değiştir"
                onClicked: {
                    choice.close();
                    root.create();
                }
            }

            TextButton {
                objectName: "removePinButton"
                text: "PIN'i kaldır"
                destructive: true
                onClicked: {
                    choice.close();
                    root.remove();
                }
            }
        }
    }
}
