pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Draws a ring around its child while keyboard focus is inside the child, and
// optionally enlarges it. The ring takes no focus and is no Tab stop itself; it
// follows the window's focus item and the focus highlight mode, so a pointer
// press hides it. The child fills the ring; the ring's implicit size is the
// child's.
Item {
    id: root

    default property Item child
    // Corner radius of the wrapped element; the ring's radius is 3 more.
    property real radius: 0
    // Enlargement while focused. It shadows Item.scale on purpose: the ring
    // itself never scales, its inner frame does, so callers write `scale: 1.06`.
    property real scale: 1
    property color color: Theme.accent

    readonly property bool focusInside: {
        for (let item = root.Window.activeFocusItem; item; item = item.parent) {
            if (item === root)
                return true;
        }
        return false;
    }
    readonly property bool focused: root.focusInside && FocusMode.keyboard

    implicitWidth: root.child ? root.child.implicitWidth : 0
    implicitHeight: root.child ? root.child.implicitHeight : 0

    onChildChanged: {
        if (!root.child)
            return;
        root.child.parent = frame;
        root.child.anchors.fill = frame;
    }

    Item {
        id: frame
        objectName: "focusRingFrame"
        anchors.fill: parent
        scale: root.focused ? root.scale : 1

        Behavior on scale {
            NumberAnimation {
                objectName: "focusRingScaleAnimation"
                duration: 120
                easing.type: Easing.Linear
            }
        }

        Rectangle {
            objectName: "focusRingBorder"
            anchors.fill: parent
            z: 1000
            radius: root.radius + 3
            color: "transparent"
            border.width: 3
            border.color: root.focused ? root.color : "transparent"
        }
    }
}
