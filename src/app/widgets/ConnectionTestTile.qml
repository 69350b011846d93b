pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// "Bağlantıyı test et": asks the active playlist's provider whether it
// answers and how fast, and shows the last result with its time. The row
// takes no taps while a test runs.
ListRow {
    id: root
    objectName: "connectionTestTile"

    // Light blue for a reachable but slow provider.
    readonly property color slowColor: "#7DD3FC"
    property bool running: false
    // The last result of PlaylistActions.testConnection, or null.
    property var result: null
    property date resultAt
    readonly property var summary: root.result !== null ? PlaylistActions.connectionSummary(root.result, root.resultAt) : null
    readonly property color toneColor: root.summary === null ? Theme.secondaryText
        : root.summary.tone === "reachable" ? Theme.success
        : root.summary.tone === "slow" ? root.slowColor : Theme.error

    readonly property var guard: ({ alive: true })

    title: "Bağlantıyı test et"
    subtitle: root.summary !== null ? root.summary.text : "Sağlayıcıya ulaşılıyor mu, ne kadar hızlı yanıt veriyor?"
    subtitleColor: root.toneColor
    blocked: root.running
    leading: root.running ? runningLead : root.summary === null ? idleLead : root.summary.tone === "failed" ? failedLead : okLead

    Component.onDestruction: root.guard.alive = false

    onClicked: {
        if (root.running)
            return;
        root.running = true;
        const guard = root.guard;
        PlaylistActions.testConnection(function (error, result) {
            if (!guard.alive)
                return;
            root.resultAt = new Date();
            root.result = result;
            root.running = false;
        });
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
