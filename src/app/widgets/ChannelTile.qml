import QtQuick
import Orvia
// STUB until the tiles branch merges.
ButtonBase {
    id: root
    property string channelId
    property int number
    property string name
    property string quality
    property string logo
    property string initials
    property string categoryLine
    property bool favorite
    property bool selected
    property bool showCategory
    property bool inRecents
    signal activated
    text: root.name
    onClicked: root.activated()
    contentItem: OrviaText { text: root.number + "  " + root.name; color: root.selected ? Theme.inkOnAccent : Theme.primaryText }
    background: Rectangle { radius: 12; color: root.selected ? Theme.accent : "transparent" }
}
