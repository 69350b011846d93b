pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A Material icon by its ligature name ("edit", "delete", "arrow_back"...),
// drawn as one glyph in a square box of the given size.
Text {
    id: root

    property string name
    property real size: 24

    width: root.size
    height: root.size
    text: IconFont.family.length > 0 ? root.name : ""
    font.family: IconFont.family
    font.pixelSize: root.size
    font.weight: Font.Normal
    color: Theme.secondaryText
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    // The ligature replaces the whole name by a glyph only when it is not broken up.
    wrapMode: Text.NoWrap
    renderType: Text.QtRendering
    Accessible.ignored: true
}
