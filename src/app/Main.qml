pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// OrviaApp, the root of the user interface: a navigation stack whose bottom
// screen is the root gate. Every other screen is pushed above the gate by the
// screen that opens it.
Rectangle {
    id: root
    objectName: "orviaApp"
    color: Theme.pageBackground

    StackView {
        id: navigation
        objectName: "navigation"
        anchors.fill: parent
        focus: true
        initialItem: RootGate {}
        Component.onCompleted: Navigation.stack = navigation
    }

    ToastHost {
        anchors.fill: parent
    }
}
