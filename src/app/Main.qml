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

    // The dark colour roles for any stock control that a screen uses as it
    // is; the shared widgets set their colours themselves.
    palette.window: Theme.pageBackground
    palette.windowText: Theme.primaryText
    palette.base: Theme.cardSurface
    palette.alternateBase: Theme.raisedSurface
    palette.text: Theme.primaryText
    palette.placeholderText: Theme.mutedText
    palette.button: Theme.cardSurface
    palette.buttonText: Theme.primaryText
    palette.brightText: Theme.inkOnAccent
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.inkOnAccent
    palette.toolTipBase: Theme.overlaySurface
    palette.toolTipText: Theme.primaryText
    palette.light: Theme.overlaySurface
    palette.midlight: Theme.raisedSurface
    palette.mid: Theme.outline
    palette.dark: Theme.outline
    palette.shadow: Theme.shadow
    palette.link: Theme.accent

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
