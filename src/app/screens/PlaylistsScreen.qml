pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The device's playlists: pick the active one, edit or delete one, add a new
// one. In first-run mode (the root gate's page while the device has no
// playlist) it also shows how to add one from another device and polls the
// service for it; a window at least 900 points wide then gets the two-panel
// layout. Otherwise it is a page opened above another screen, with a back button.
Rectangle {
    id: root
    objectName: root.firstRun ? "firstRunScreen" : "playlistsScreen"

    property bool firstRun: false
    readonly property real windowWidth: root.Window.window !== null ? root.Window.width : root.width
    readonly property bool wide: root.firstRun && OrviaBreakpoints.isExpanded(root.windowWidth)

    color: Theme.pageBackground

    // The layouts are loaded by address with their settings: Qt 6.4's Loader
    // refuses components of a file with bound component behaviour.
    function loadLayout() {
        if (root.wide)
            layout.setSource(Qt.resolvedUrl("WideFirstRun.qml"), { page: root });
        else
            layout.setSource(Qt.resolvedUrl("PlaylistsList.qml"), { page: root, firstRun: root.firstRun });
    }

    property bool completed: false

    onWideChanged: if (root.completed) root.loadLayout()
    Component.onCompleted: {
        root.completed = true;
        root.loadLayout();
    }

    Loader {
        id: layout
        objectName: "playlistsLayout"
        anchors.fill: parent
        focus: true
    }
}
