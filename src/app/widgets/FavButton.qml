pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The favourite action of a detail page: an outlined button with a star,
// "Favorilerde" with a filled accent star for a favourite, else "Favori"
// with an outlined one. The page toggles the favourite on clicked().
OutlinedButton {
    id: root
    objectName: "favButton"

    property bool favorite: false

    text: root.favorite ? "Favorilerde" : "Favori"
    Accessible.name: root.text
    Accessible.checkable: true
    Accessible.checked: root.favorite

    // The parts refer to each other by id; the content is then made at once
    // instead of deferred, which a button needs anyway.
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitWidth: star.width + row.spacing + label.implicitWidth
        implicitHeight: Math.max(star.height, label.implicitHeight)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            Icon {
                id: star
                objectName: "favStar"
                anchors.verticalCenter: parent.verticalCenter
                name: root.favorite ? "star" : "star_border"
                size: 20
                color: root.favorite ? Theme.accent : Theme.primaryText
            }

            OrviaText {
                id: label
                // The button carries the text as its name.
                Accessible.ignored: true
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                font: root.font
                color: Theme.primaryText
            }
        }
    }
}
