import QtQuick
import Orvia

// Switches the live list between its own order and A-Z; amber while A-Z.
IconButton {
    id: root

    required property LiveSelection selection

    objectName: "sortButton"
    iconName: "sort_by_alpha"
    iconColor: root.selection.sortedAz ? Theme.accent : Theme.secondaryText
    toolTipText: root.selection.sortTooltip
    onClicked: root.selection.toggleSort()
}
