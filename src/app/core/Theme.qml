pragma Singleton
import QtQuick

// The colour roles of the one dark look; screens use them by name.
QtObject {
    // Selection, focus rings, progress, favourite stars, active icons, filled buttons.
    readonly property color accent: "#FBBF24"
    // Text and icons on accent or on light backgrounds.
    readonly property color inkOnAccent: "#18181B"
    // Page background, top bars.
    readonly property color pageBackground: "#0B0B0F"
    // Navigation rail, bottom bar, library sheet background.
    readonly property color navigationSurface: "#111117"
    // Cards, chips, text field fill, dialogs, bottom sheets.
    readonly property color cardSurface: "#15151C"
    // Navigation indicators, popup menus, selected list rows and tiles.
    readonly property color raisedSurface: "#1E1E27"
    // Transient messages, tooltips.
    readonly property color overlaySurface: "#272732"
    // Borders of fields, chips and outlined buttons; progress tracks.
    readonly property color outline: "#2A2A35"
    readonly property color divider: "#1F1F29"
    readonly property color primaryText: "#F4F4F5"
    // Secondary text, inactive icons.
    readonly property color secondaryText: "#A1A1AA"
    // Hints, small captions.
    readonly property color mutedText: "#71717A"
    // Error and destructive text and icons.
    readonly property color error: "#F87171"
    readonly property color textOnError: "#000000"
    // Live TV; at 12 % opacity the background of expired states.
    readonly property color alertRed: "#DC2626"
    readonly property color expiredBackground: Qt.rgba(0xDC / 255, 0x26 / 255, 0x26 / 255, 0.12)
    // Watched marks, healthy subscription.
    readonly property color success: "#6EE7B7"
    // Pressable areas without a focus ring of their own.
    readonly property color focusHighlight: Qt.rgba(0xFB / 255, 0xBF / 255, 0x24 / 255, 0.30)
    readonly property color hoverHighlight: Qt.rgba(1, 1, 1, 0.04)
    // The border of a focused filled button.
    readonly property color focusedFilledBorder: "#FFFFFF"
}
