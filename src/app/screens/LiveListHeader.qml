import QtQuick
import QtQuick.Layouts
import Orvia

// Above the channel list: in full form the selection's name and count with
// "Temizle" for the recent channels or the sort button; in compact form the
// recent channels' summary with "Temizle".
RowLayout {
    id: root

    required property LiveSelection selection
    property bool compact: false

    signal clearRequested

    spacing: 4

    OrviaText {
        objectName: "listTitle"
        Layout.fillWidth: true
        text: root.compact ? root.selection.recentSummary : root.selection.listTitle
        color: root.compact ? Theme.secondaryText : Theme.primaryText
        font.pixelSize: root.compact ? Theme.bodyMedium.pixelSize : Theme.titleMedium.pixelSize
        font.weight: root.compact ? 400 : 700
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    TextButton {
        objectName: "clearRecents"
        visible: root.selection.canClearRecents
        text: "Temizle"
        onClicked: root.clearRequested()
    }

    SortButton {
        visible: !root.compact && root.selection.headerSorts
        selection: root.selection
    }
}
