pragma Singleton
import QtQuick
import Orvia

// Opens the detail page of a movie or a series from any screen, by item id:
// "m" + stream id opens MovieDetailScreen, "s" + series id SeriesDetailScreen.
// The page is pushed onto the navigation stack and closes with its back button.
QtObject {
    id: root

    // The pushed page, or null for an id of another kind.
    function open(itemId: string): var {
        if (itemId.startsWith("m"))
            return Navigation.push(Qt.resolvedUrl("../screens/MovieDetailScreen.qml"), { itemId: itemId });
        if (itemId.startsWith("s"))
            return Navigation.push(Qt.resolvedUrl("../screens/SeriesDetailScreen.qml"), { itemId: itemId });
        return null;
    }
}
