pragma Singleton
import QtQuick

QtObject {
    readonly property color accent: "#FBBF24"
    readonly property color pageBackground: "#0B0B0F"
    readonly property color primaryText: "#F4F4F5"
}
