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

    // The type scale: the toolkit's standard sizes with heavier headings.
    readonly property font displayLarge: Qt.font({ pixelSize: 57 })
    readonly property font displayMedium: Qt.font({ pixelSize: 45 })
    readonly property font displaySmall: Qt.font({ pixelSize: 36 })
    readonly property font headlineLarge: Qt.font({ pixelSize: 32 })
    readonly property font headlineMedium: Qt.font({ pixelSize: 28 })
    readonly property font headlineSmall: Qt.font({ pixelSize: 24, weight: 800, letterSpacing: -0.3 })
    readonly property font titleLarge: Qt.font({ pixelSize: 22, weight: 800, letterSpacing: -0.2 })
    readonly property font titleMedium: Qt.font({ pixelSize: 16, weight: 700, letterSpacing: 0.15 })
    readonly property font titleSmall: Qt.font({ pixelSize: 14, weight: 500, letterSpacing: 0.1 })
    readonly property font bodyLarge: Qt.font({ pixelSize: 16, letterSpacing: 0.5 })
    readonly property font bodyMedium: Qt.font({ pixelSize: 14, letterSpacing: 0.25 })
    readonly property font bodySmall: Qt.font({ pixelSize: 12, letterSpacing: 0.4 })
    readonly property font labelLarge: Qt.font({ pixelSize: 14, weight: 500, letterSpacing: 0.1 })
    readonly property font labelMedium: Qt.font({ pixelSize: 12, weight: 500, letterSpacing: 0.5 })
    readonly property font labelSmall: Qt.font({ pixelSize: 11, weight: 500, letterSpacing: 0.5 })
}
