pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A labelled text of a detail page: the label in capitals by the
// language-independent rule, in the secondary text colour, then the text.
Column {
    id: root

    property string label
    property string text

    spacing: 4

    OrviaText {
        objectName: "infoBlockLabel"
        heading: true
        // Read as written, not in capitals.
        Accessible.name: root.label
        width: root.width
        // toUpperCase maps by the Unicode default rules; toLocaleUpperCase
        // would make a Turkish dotted capital.
        text: root.label.toUpperCase()
        color: Theme.secondaryText
        font: Theme.detailInfoLabel
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    OrviaText {
        objectName: "infoBlockText"
        width: root.width
        text: root.text
        color: Theme.primaryText
        font.pixelSize: Theme.bodyRelaxed.pixelSize
        wrapMode: Text.Wrap
    }
}
