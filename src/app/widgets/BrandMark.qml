pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// The word mark: "Or" in the primary text colour, "via" in accent, on one line.
Text {
    id: root

    required property real size

    font.pixelSize: root.size
    font.weight: 800
    font.letterSpacing: -0.5
    wrapMode: Text.NoWrap
    maximumLineCount: 1
    // The only rich text: two colours in one word, from fixed text.
    textFormat: Text.StyledText
    Accessible.role: Accessible.StaticText
    Accessible.name: "Orvia"
    text: "<font color=\"" + Theme.primaryText + "\">Or</font><font color=\"" + Theme.accent + "\">via</font>"
}
