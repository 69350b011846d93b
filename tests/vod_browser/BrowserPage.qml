import QtQuick
import Orvia

// One VOD browser screen over the states the test sets, made when the test
// sets `shown`. Keeps the last transient message and the last opened item.
Rectangle {
    id: page
    objectName: "browserPage"

    property AppState appState
    property VodState vodState
    property int kind: VodBrowserFlow.Movies
    property bool shown: false
    property string lastToast
    property string lastOpened

    color: Theme.pageBackground
    width: 1240
    height: 800

    Connections {
        target: Toasts
        function onRequested(text: string, durationMs: int) {
            page.lastToast = text;
        }
    }

    Loader {
        anchors.fill: parent
        active: page.shown && page.appState !== null && page.vodState !== null
        sourceComponent: VodBrowserScreen {
            appState: page.appState
            vodState: page.vodState
            kind: page.kind
            onOpenItem: (itemId) => page.lastOpened = itemId
        }
    }
}
