import QtQuick
import Orvia

// The programme panel in both forms for one channel: the full form as under
// the live screen's preview, the compact one as in the player's bottom bar.
Rectangle {
    id: page
    objectName: "epgPage"

    property string channelId

    color: Theme.pageBackground

    EpgPanel {
        objectName: "epgFull"
        x: 40
        y: 40
        width: 560
        channelId: page.channelId
    }

    Rectangle {
        x: 20
        y: 300
        width: 600
        height: 180
        color: Theme.playerBottomScrim

        EpgPanel {
            objectName: "epgCompact"
            x: 20
            y: 24
            width: 420
            compact: true
            channelId: page.channelId
        }
    }
}
