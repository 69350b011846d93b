pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// "Bağlantıyı test et": asks the active playlist's provider whether it
// answers and how fast, and shows the last result with its time. The row
// takes no taps while a test runs.
ListRow {
    id: root
    objectName: "connectionTestTile"

    readonly property bool running: check.busy
    readonly property color toneColor: !check.hasResult ? Theme.secondaryText
        : check.tone === ConnectionTone.Reachable ? Theme.success
        : check.tone === ConnectionTone.Slow ? Theme.slowConnection : Theme.error

    title: "Bağlantıyı test et"
    subtitle: check.hasResult ? check.result.text : "Sağlayıcıya ulaşılıyor mu, ne kadar hızlı yanıt veriyor?"
    subtitleColor: root.toneColor
    blocked: check.busy
    leading: check.busy ? runningLead : !check.hasResult ? idleLead
        : check.tone === ConnectionTone.Failed ? failedLead : okLead

    onClicked: check.run()

    ConnectionCheck {
        id: check
        state: AppState
    }

    Component {
        id: idleLead
        LeadIcon {
            objectName: "testIdleIcon"
            iconName: "network_check"
        }
    }

    Component {
        id: runningLead
        Item {
            objectName: "testRunningIcon"
            implicitWidth: 32
            implicitHeight: 32
            ProgressCircle {
                anchors.centerIn: parent
                size: 18
                color: Theme.accent
            }
        }
    }

    Component {
        id: okLead
        LeadIcon {
            objectName: "testOkIcon"
            iconName: "check_circle"
            color: root.toneColor
        }
    }

    Component {
        id: failedLead
        LeadIcon {
            objectName: "testFailedIcon"
            iconName: "error"
            color: Theme.error
        }
    }
}
