pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A list section caption in small muted capitals. The capitals follow the
// language-independent rule whatever the locale: a dotted i becomes a plain I.
Item {
    id: root

    property string text

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    OrviaText {
        id: label
        objectName: "sectionLabelText"
        heading: true
        // Read as written, not in capitals.
        Accessible.name: root.text
        anchors.fill: parent
        leftPadding: 12
        rightPadding: 12
        topPadding: 20
        bottomPadding: 8
        // toUpperCase maps by the Unicode default rules; toLocaleUpperCase
        // would make a Turkish dotted capital.
        text: root.text.toUpperCase()
        color: Theme.mutedText
        font.pixelSize: Theme.labelSmall.pixelSize
        font.weight: 600
        font.letterSpacing: 1.2
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
