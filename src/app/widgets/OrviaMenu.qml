pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// A popup menu of the look: raised surface, radius 12, a 1-point outline and
// a soft shadow; its entries are OrviaMenuItems.
Menu {
    id: root

    padding: 6
    margins: 8
    // As wide as its widest entry: the menu's content width does not follow them.
    readonly property real widestEntry: {
        let widest = 0;
        for (let i = 0; i < root.count; ++i) {
            const entry = root.itemAt(i);
            if (entry)
                widest = Math.max(widest, entry.implicitWidth);
        }
        return widest;
    }
    implicitWidth: Math.max(200, root.widestEntry + root.leftPadding + root.rightPadding)

    delegate: OrviaMenuItem {}

    background: Item {
        implicitWidth: 200

        // Elevation: a darker copy under the menu, a little lower.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: -6
            anchors.leftMargin: -2
            anchors.rightMargin: -2
            radius: Theme.radiusControl
            color: Theme.menuShadow
        }

        Rectangle {
            objectName: "menuBackground"
            anchors.fill: parent
            radius: Theme.radiusMedium
            color: Theme.raisedSurface
            border.width: 1
            border.color: Theme.outline
        }
    }
}
