import QtQuick
import Orvia

// A page with the preview as the live screen will hold it; counts the
// requests for the full-screen player.
Rectangle {
    id: page
    objectName: "previewPage"

    property int opened: 0

    color: Theme.pageBackground

    PreviewPlayer {
        objectName: "preview"
        x: 40
        y: 40
        width: 640
        onOpenFullscreen: page.opened++
    }
}
