pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The home tab's sideways strip of posters, from a PosterListModel in its
// order: cards 112 points wide without progress, favourite mark or
// secondary action. Pressing a card runs activated with the item's id and
// kind (PosterListModel.Movie or .Series).
ListView {
    id: root
    objectName: "posterRow"

    signal activated(string itemId, int kind)

    Accessible.role: Accessible.List
    implicitHeight: Theme.posterRowHeight
    orientation: ListView.Horizontal
    leftMargin: Theme.posterRowMargin
    rightMargin: Theme.posterRowMargin
    spacing: Theme.posterRowSpacing
    clip: true
    reuseItems: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds

    delegate: PosterCard {
        id: card
        required property int index
        required property string itemId
        required property int kind
        required property string image
        required title
        required subtitle

        objectName: "posterRowCard_" + card.itemId
        width: Theme.posterRowCardWidth
        height: card.heightFor(1, card.width)
        imageUrl: card.image
        onActivated: {
            root.currentIndex = card.index;
            root.activated(card.itemId, card.kind);
        }
    }
}
