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
    // Navigation rail, bottom bar, library and tracks sheet backgrounds.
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
    // A reachable but slow provider (light blue).
    readonly property color slowConnection: "#7DD3FC"
    // Selected text in fields.
    readonly property color textSelection: Qt.rgba(0xFB / 255, 0xBF / 255, 0x24 / 255, 0.4)
    // Behind modal dialogs and sheets.
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.55)
    // The shadow under popup menus; the stock controls' shadow role.
    readonly property color menuShadow: Qt.rgba(0, 0, 0, 0.35)
    readonly property color shadow: "#000000"
    // The scroll bar thumb, and while it is pressed.
    readonly property color scrollThumb: Qt.rgba(1, 1, 1, 0.18)
    readonly property color scrollThumbPressed: Qt.rgba(1, 1, 1, 0.3)
    // The circle behind the icon of a list that failed to load.
    readonly property color problemBackground: Qt.rgba(0xA1 / 255, 0xA1 / 255, 0xAA / 255, 0.12)

    // Corner radii.
    // Tooltips, menu entries.
    readonly property real radiusSmall: 8
    // Segments inside a segmented button.
    readonly property real radiusSegment: 10
    // Fields, list rows, text buttons, menus, toasts, device cells.
    readonly property real radiusMedium: 12
    // Filled and outlined buttons, segmented frames, playlist cards.
    readonly property real radiusControl: 14
    // Form cards.
    readonly property real radiusLarge: 16
    // Dialogs, sheets, panels.
    readonly property real radiusExtraLarge: 20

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
    // The sizes of the look between and above the standard ones; users set
    // weight and spacing themselves.
    // Field labels, row subtitles, chips, small errors.
    readonly property font caption: Qt.font({ pixelSize: 13 })
    // Reading text, field input, outlined and text buttons.
    readonly property font bodyRelaxed: Qt.font({ pixelSize: 15 })
    // Card titles.
    readonly property font titleCard: Qt.font({ pixelSize: 18 })
    // The channel logo in the full-screen player's bottom bar.
    readonly property real playerLogoSize: 56
    // The live screen: width classes, columns, rows.
    readonly property real liveWideWidth: 900
    // A layout bound that bounds nothing.
    readonly property real unbounded: 1e9
    readonly property real liveFullWideWidth: 1100
    readonly property real liveMediumWidth: 600
    readonly property real liveCategoryColumn: 320
    readonly property real liveCategoryColumnCompact: 250
    readonly property real liveChannelColumn: 400
    readonly property real liveChannelColumnCompact: 340
    readonly property real liveSideMin: 280
    readonly property real liveSideMax: 380
    readonly property real livePlayerMaxWidth: 860
    readonly property real channelRowHeight: 66
    readonly property real selectionLabelMaxWidth: 170
    readonly property real emptyStateIconSize: 36
    // The title of an item menu's sheet.
    readonly property font menuTitle: Qt.font({ pixelSize: 17 })
    // Dialog and problem titles.
    readonly property font titleDialog: Qt.font({ pixelSize: 19 })
    // Top bar titles.
    readonly property font titleBar: Qt.font({ pixelSize: 20 })
    // The device code of the wide first-run panel.
    readonly property font codeMedium: Qt.font({ pixelSize: 26 })
    // The digits of the PIN field.
    readonly property font pinDigits: Qt.font({ pixelSize: 30 })

    // The subtitle text the video view draws over the picture.
    readonly property color subtitleText: "#FFFFFF"
    readonly property color subtitleBackground: "#AA000000"
    readonly property real subtitleFontSize: 32
    readonly property real subtitleLineHeight: 1.4
    readonly property real subtitleSidePadding: 16
    readonly property real subtitleBottomMargin: 24

    // Live video: the frame around the picture, what is drawn over it.
    readonly property color videoBackground: "#000000"
    // Text and icons over the picture.
    readonly property color onVideo: "#FFFFFF"
    // The full-screen mark of the preview: white at 70 %.
    readonly property color onVideoDim: Qt.rgba(1, 1, 1, 0.7)
    // The player's bars fade from these into the picture.
    readonly property color playerTopScrim: "#CC000000"
    readonly property color playerBottomScrim: "#E6000000"
    // The embedded preview's corners.
    readonly property real radiusPreview: 14
    // The "CANLI" badge: white extra-bold type on the live red.
    readonly property real radiusLiveBadge: 5
    readonly property font liveBadge: Qt.font({ pixelSize: 11, weight: 800 })
    readonly property color liveBadgeText: "#FFFFFF"
    // Indicators and icons in the middle of the picture.
    readonly property real videoSpinnerSize: 36
    readonly property real videoProblemIconSize: 32

    // ---- Category picker, group filter and library sheet
    // A picker row, its selection bar at the left edge and how fast the bar grows in.
    readonly property real pickerRowHeight: 44
    readonly property real pickerBarWidth: 4
    readonly property int pickerBarDuration: 150
    // Picker rows and library sheet rows.
    readonly property real radiusPickerRow: 10
    // The group badge of a picker row (as wide as a leading icon's box) and of a library sheet row.
    readonly property real pickerBadgeWidth: 32
    readonly property real sheetBadgeWidth: 34
    readonly property real radiusBadge: 6
    readonly property font badge: Qt.font({ pixelSize: 11, weight: 700 })
    // Library sheet rows: the label, the section title, the check mark of the selected row.
    readonly property font sheetRowLabel: Qt.font({ pixelSize: 15 })
    readonly property font sheetSection: Qt.font({ pixelSize: 11, letterSpacing: 1.2 })
    readonly property real sheetCheckSize: 18
    readonly property real sheetShortcutIconSize: 22
    // The hint under the picker.
    readonly property font pickerHint: Qt.font({ pixelSize: 12 })
    // The programme panel (EpgPanel): channel line, the title on air, the
    // progress row and the "Sonra" lines.
    readonly property font epgChannelLine: Qt.font({ pixelSize: 13 })
    readonly property font epgTitle: Qt.font({ pixelSize: 24, weight: 800 })
    readonly property font epgTitleCompact: Qt.font({ pixelSize: 19, weight: 800 })
    readonly property font epgTime: Qt.font({ pixelSize: 12 })
    readonly property font epgUpcoming: Qt.font({ pixelSize: 14 })
    readonly property real epgProgressHeight: 4
    readonly property real epgProgressRadius: 3
    readonly property color epgProgressTrack: "#2A2A35"
    readonly property color epgProgressFill: "#FBBF24"
    // Above the progress row, above each "Sonra" line, beside the bar.
    readonly property real epgProgressGap: 10
    readonly property real epgUpcomingGap: 8
    // Channel tiles, logos and quality badges.
    readonly property real channelTileHeight: 66
    // The channel number's fixed column.
    readonly property real channelNumberWidth: 36
    readonly property real channelLogoSize: 42
    // The focus ring of the selected (amber) tile.
    readonly property color channelTileSelectedRing: "#FFFFFF"
    // Number and category line on the amber tile: the dark ink at 70 %.
    readonly property color channelTileDimInk: Qt.rgba(0x18 / 255, 0x18 / 255, 0x1B / 255, 0.7)
    // Of the logo's side: the corner radius and the initials' height.
    readonly property real logoRadiusRatio: 0.24
    readonly property real logoInitialsRatio: 0.34
    // Between the logo box and its picture.
    readonly property real logoInset: 3
    readonly property font qualityBadge: Qt.font({ pixelSize: 10, weight: 700, letterSpacing: 0.3 })
    // ---- Posters: the picture with its placeholder, the card, the home row.
    readonly property real posterRadius: 10
    readonly property real posterTitleSize: 15
    // The placeholder's title: inset from the bottom-left corner, line height, most lines.
    readonly property real posterPlaceholderInset: 10
    readonly property real posterPlaceholderLineHeight: 1.15
    readonly property int posterPlaceholderMaxLines: 4
    readonly property real posterFocusScale: 1.06
    // The favourite star, its inset from the top and right edges and its shadow.
    readonly property real posterStarSize: 20
    readonly property real posterStarInset: 6
    readonly property real posterStarShadowBlur: 6
    // The progress bar along the poster's bottom edge: black at 54 % under the accent.
    readonly property real posterProgressHeight: 4
    readonly property color posterProgressTrack: Qt.rgba(0, 0, 0, 0.54)
    // Between the poster and its title.
    readonly property real posterTextGap: 6
    readonly property real posterCardTitleSize: 13
    readonly property real posterCardSubtitleSize: 12
    // The home row: its height, side margins, gaps and card width.
    readonly property real posterRowHeight: 222
    readonly property real posterRowMargin: 16
    readonly property real posterRowSpacing: 12
    readonly property real posterRowCardWidth: 112
    // The VOD player screen.
    readonly property real vodErrorIconSize: 40
    readonly property font vodErrorText: Qt.font({ pixelSize: 16 })
    readonly property font vodTitle: Qt.font({ pixelSize: 17, weight: 700 })
    readonly property real vodSeekIconSize: 36
    readonly property real vodPlayButtonSize: 44
    readonly property real vodCentreGap: 28
    readonly property color vodScrim: "#CC000000"
    readonly property color vodSliderInactive: Qt.rgba(1, 1, 1, 0.24)
    readonly property color vodBannerSurface: "#15151C"
    readonly property real vodBannerRadius: 14
    readonly property real vodBannerPadding: 14
    readonly property real vodBannerRightMargin: 24
    readonly property real vodBannerBottomMargin: 90
    // ---- Detail screens: the movie and series pages, their parts and episode tiles.
    // The window width from which the pages use the wide header; the content's widest.
    readonly property real detailWideWidth: 700
    readonly property real detailMaxWidth: 900
    readonly property real detailMargin: 20
    readonly property real detailPosterWide: 180
    readonly property real detailPosterNarrow: 116
    readonly property font detailTitleWide: Qt.font({ pixelSize: 28, weight: 800, letterSpacing: -0.3 })
    readonly property font detailTitleNarrow: Qt.font({ pixelSize: 22, weight: 800, letterSpacing: -0.2 })
    // Between the header, the actions and the body's elements.
    readonly property real detailSectionGap: 20
    readonly property real detailSpinnerSize: 28
    readonly property real detailProgressHeight: 4
    // The caption of an information block, in capitals.
    readonly property font detailInfoLabel: Qt.font({ pixelSize: 12, weight: 600, letterSpacing: 1.0 })
    // Episode tiles: the 16:9 still, the icon over it, the tile's corners.
    readonly property real episodeStillWidth: 168
    readonly property real episodeStillWidthNarrow: 128
    readonly property real episodeStillRadius: 8
    readonly property real episodeStillIconSize: 32
    readonly property font episodeStillCode: Qt.font({ pixelSize: 13, weight: 800 })
    readonly property real episodeTilePadding: 8
}
