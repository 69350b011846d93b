pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// What every pressable element shares: a Tab stop, activation by Enter, Return
// and Space on key-down (the release does nothing, so one press clicks once and
// a held key does not repeat), and the flag that shows its focus border.
AbstractButton {
    id: root

    // Focused while the last input came from keys: the border of the focus table shows.
    readonly property bool keyboardFocus: root.activeFocus && FocusMode.keyboard
    // While true the button takes no clicks, neither by pointer nor by keys.
    property bool blocked: false

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitWidth: Math.max(root.implicitBackgroundWidth + root.leftInset + root.rightInset,
        root.implicitContentWidth + root.leftPadding + root.rightPadding)
    implicitHeight: Math.max(root.implicitBackgroundHeight + root.topInset + root.bottomInset,
        root.implicitContentHeight + root.topPadding + root.bottomPadding)
    opacity: root.enabled ? 1 : 0.4

    function isActivationKey(key: int): bool {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Space;
    }

    Keys.onPressed: (event) => {
        if (!root.isActivationKey(event.key))
            return;
        event.accepted = true;
        if (event.isAutoRepeat || root.blocked)
            return;
        if (root.checkable) {
            root.toggle();
            root.toggled();
        }
        root.clicked();
    }

    HoverHandler {
        cursorShape: root.blocked ? Qt.ArrowCursor : Qt.PointingHandCursor
    }

    MouseArea {
        z: 100
        anchors.fill: parent
        enabled: root.blocked
        acceptedButtons: Qt.AllButtons
    }
}
