import QtQuick
import Orvia

// A screen that opens the VOD player, as the detail screens do.
Item {
    objectName: "launcherPage"

    VodPlayerLauncher {
        objectName: "launcher"
    }
}
