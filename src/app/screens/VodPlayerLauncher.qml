pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Opens the VOD player from the screen it belongs to: open(items, start)
// pauses the live player, pushes VodPlayerScreen full screen and, when that
// closes, reopens the live channel if it had been playing. Lives as long as
// its screen, which stays below the player while it is open.
Item {
    id: root

    readonly property VodPlayerLaunch flow: launch

    function open(items: var, start: real) {
        launch.open(items, start);
    }

    visible: false

    VodPlayerLaunch {
        id: launch
        playback: Playback
        onPageRequested: {
            const page = Navigation.push(Qt.resolvedUrl("VodPlayerScreen.qml"), {
                items: launch.items,
                start: launch.start
            });
            launch.follow(page ? page.session : null);
        }
    }
}
