pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// The settings row of the parental PIN: creates a PIN when there is none,
// otherwise asks for the current one and offers to change or remove it (the
// steps are PinFlow's). Messages are told only while the row is still shown.
ListRow {
    id: root
    objectName: "parentalPinTile"

    readonly property PinFlow flow: root.pinHost.flow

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

    onClicked: root.flow.createOrManage()

    readonly property PinFlowHost pinHost: PinFlowHost {
        host: root
        onChoiceRequested: choice.open()
    }

    // "PIN'i değiştir" or "PIN'i kaldır"; dismissing it changes nothing.
    OrviaDialog {
        id: choice
        objectName: "pinChoiceDialog"
        title: "Aile PIN'i"

        // Set by the buttons: a dialog closed without a choice ends the flow.
        property bool chosen: false

        onAboutToShow: choice.chosen = false
        onOpened: changeButton.forceActiveFocus()
        onClosed: {
            if (!choice.chosen)
                root.flow.cancel();
        }

        Column {
            objectName: "pinChoiceContent"
            Layout.fillWidth: true
            spacing: 4

            TextButton {
                id: changeButton
                objectName: "changePinButton"
                text: "PIN'i değiştir"
                onClicked: {
                    choice.chosen = true;
                    choice.close();
                    root.flow.change();
                }
            }

            TextButton {
                objectName: "removePinButton"
                text: "PIN'i kaldır"
                destructive: true
                onClicked: {
                    choice.chosen = true;
                    choice.close();
                    root.flow.remove();
                }
            }
        }
    }
}
