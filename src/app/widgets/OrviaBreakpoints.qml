pragma Singleton
import QtQuick

// The window-width classes: at least 900 points is expanded (rail navigation,
// wide layouts).
QtObject {
    readonly property real expandedWidth: 900

    function isExpanded(width: real): bool {
        return width >= 900;
    }
}
