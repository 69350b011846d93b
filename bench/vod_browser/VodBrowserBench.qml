import QtQuick
import Orvia

// One VOD browser screen over the states the benchmark sets, made when it
// sets `shown`.
Rectangle {
    id: page

    property AppState appState
    property VodState vodState
    property bool shown: false

    color: Theme.pageBackground

    Loader {
        anchors.fill: parent
        active: page.shown && page.appState !== null && page.vodState !== null
        sourceComponent: VodBrowserScreen {
            appState: page.appState
            vodState: page.vodState
        }
    }
}
