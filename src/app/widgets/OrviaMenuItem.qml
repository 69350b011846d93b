pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// An entry of an OrviaMenu: 42 points high, an 18-point icon, 12 points of
// space and the label in 14 points; red for actions that remove something.
// Enter, Return and Space choose it on key-down.
MenuItem {
    id: root

    property string iconName
    property bool destructive: false
    readonly property color tint: root.destructive ? Theme.error : Theme.primaryText

    implicitHeight: 42
    leftPadding: 14
    rightPadding: 14
    spacing: 12
    font.pixelSize: Theme.bodyMedium.pixelSize

    contentItem: Row {
        spacing: root.spacing

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName.length > 0
            name: root.iconName
            size: 18
            color: root.destructive ? Theme.error : Theme.secondaryText
        }

        OrviaText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            // The entry carries the text as its name.
            Accessible.ignored: true
            color: root.tint
            elide: Text.ElideRight
        }
    }

    indicator: null
    arrow: null

    background: Rectangle {
        implicitWidth: 188
        radius: Theme.radiusSmall
        color: root.highlighted && FocusMode.keyboard ? Theme.focusHighlight : root.highlighted || root.down ? Theme.hoverHighlight : "transparent"
    }

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
            return;
        event.accepted = true;
        if (event.isAutoRepeat)
            return;
        // clicked() also emits triggered() and closes the menu.
        if (root.action)
            root.action.trigger(root);
        root.clicked();
    }
}
