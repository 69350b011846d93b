import QtQuick
import QtQuick.Controls.Basic
import Orvia

// A page with the parental lock's pieces: the PIN row, an adult-content switch
// guarded by the PIN, and the list problem view in both of its forms.
Rectangle {
    id: page
    objectName: "parentalPage"
    color: Theme.pageBackground

    property int expiredRetries: 0
    property int failedRetries: 0
    // What each PIN dialog opened by ask() gave, in order.
    property var answers: []
    readonly property PinFlow adultFlow: adultLock.flow

    // A PIN dialog by itself, outside any flow.
    function ask(title: string, message: var) {
        pinDialog.createObject(page, {
            title: title,
            text: message ? String(message) : ""
        }).open();
    }

    Component {
        id: pinDialog
        PinDialog {
            id: dialog
            onFinished: (answer) => {
                page.answers = page.answers.concat([answer]);
                dialog.destroy();
            }
        }
    }

    PinFlowHost {
        id: adultLock
        host: page
    }

    Column {
        id: settings
        x: 24
        y: 24
        width: 420
        spacing: 8

        ParentalPinTile {
            objectName: "pinTile"
            width: parent.width
        }

        Switch {
            id: adultSwitch
            objectName: "adultSwitch"
            text: "Yetişkin içerik"
            checked: AppState.showAdult
            onToggled: {
                const wanted = adultSwitch.checked;
                adultSwitch.checked = Qt.binding(() => AppState.showAdult);
                adultLock.flow.requestAdult(wanted);
            }
        }
    }

    Row {
        anchors.top: settings.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ListProblemView {
            objectName: "expiredProblem"
            width: parent.width / 2
            height: parent.height
            expired: true
            message: "Sağlayıcı hesabının süresi dolmuş."
            onRetryRequested: page.expiredRetries += 1
        }

        ListProblemView {
            objectName: "failedProblem"
            width: parent.width / 2
            height: parent.height
            expired: false
            message: "Sunucuya bağlanılamadı."
            onRetryRequested: page.failedRetries += 1
        }
    }
}
