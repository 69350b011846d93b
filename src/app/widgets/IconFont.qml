pragma Singleton
import QtQuick

// The Material Icons font embedded in the module, loaded once for every Icon.
QtObject {
    id: root

    readonly property FontLoader loader: FontLoader {
        source: "qrc:/Orvia/fonts/MaterialIcons-Regular.ttf"
    }
    // Empty until the font is loaded; an Icon then shows nothing rather than its name.
    readonly property string family: root.loader.status === FontLoader.Ready ? root.loader.name : ""
}
