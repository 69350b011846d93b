pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The VOD poster grid: columns and cell width from the grid rule, each cell
// a poster card of its height, built lazily as it scrolls into view.
GridView {
    id: root

    required property VodBrowserFlow flow
    property real textScale: 1

    readonly property real innerWidth: Math.max(0, root.width - 2 * 16)
    readonly property int columns: root.flow.gridColumns(root.innerWidth)
    readonly property real cardWidth: root.flow.gridCellWidth(root.innerWidth, root.columns)
    readonly property real cardHeight: PosterStyle.cardHeight(root.textScale, root.cardWidth)

    signal opened(string itemId)
    // hasPosition is false for a long press; the position is in card's coordinates.
    signal menuRequested(string itemId, Item card, bool hasPosition, point position)

    leftMargin: 16
    // Each cell carries its 12 points of column spacing on its right, the
    // last one included, so the right margin gives those back.
    rightMargin: 16 - 12
    topMargin: 8
    bottomMargin: 32
    // A hair narrower than exact, so rounding never drops a column.
    cellWidth: (root.innerWidth + 12) / root.columns - 0.01
    cellHeight: root.cardHeight + 18
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    reuseItems: true
    keyNavigationEnabled: true
    activeFocusOnTab: true
    Accessible.role: Accessible.List

    delegate: Item {
        id: cell
        required property int index
        required property string itemId
        required property string image
        required property string title
        required property string subtitle
        required property real progress
        required property bool favorite

        width: root.cellWidth
        height: root.cellHeight

        PosterCard {
            id: card
            objectName: "poster_" + cell.itemId
            width: root.cardWidth
            height: root.cardHeight
            focus: cell.GridView.isCurrentItem
            imageUrl: cell.image
            title: cell.title
            subtitle: cell.subtitle
            progress: cell.progress
            favorite: cell.favorite
            textScale: root.textScale
            secondaryEnabled: true
            onActivated: root.opened(cell.itemId)
            onSecondaryActivated: (hasPosition, position) => root.menuRequested(
                cell.itemId, card, hasPosition, position)
        }
    }
}
