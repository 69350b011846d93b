pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvia

// A modal sheet rising from the bottom edge: card surface, top corners of
// radius 20, a drag handle in the outline colour, at most 640 points wide and
// centred. Escape or a press outside dismisses it. Children go under the handle.
Popup {
    id: root

    property color surfaceColor: Theme.cardSurface
    // Of the window's height; 0 lets the content decide, up to 92 %.
    property real heightFraction: 0

    default property alias content: body.data
    // How far the sheet is lowered out of view, as a share of its height; the
    // transitions move this rather than y, which keeps y bound to the window.
    property real lowered: 0

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(640, parent ? parent.width : 640)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height * (1 - root.lowered) : 0
    height: {
        const limit = parent ? parent.height * 0.92 : 600;
        if (root.heightFraction > 0)
            return parent ? parent.height * root.heightFraction : limit;
        return Math.min(limit, root.implicitHeight);
    }
    topPadding: 28
    leftPadding: 0
    rightPadding: 0
    bottomPadding: 16

    T.Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    enter: Transition {
        NumberAnimation {
            property: "lowered"
            from: 1
            to: 0
            duration: 200
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "lowered"
            from: 0
            to: 1
            duration: 160
            easing.type: Easing.InCubic
        }
    }

    background: Item {
        clip: true

        // Taller than the sheet so that only its top corners are rounded.
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -20
            radius: Theme.radiusExtraLarge
            color: root.surfaceColor
        }

        Rectangle {
            objectName: "dragHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 12
            width: 40
            height: 4
            radius: height / 2
            color: Theme.outline
        }
    }

    // The content alias needs this id; the item is then made at once instead
    // of deferred, which is what the dialog wants anyway.
    // qmllint disable deferred-property-id
    contentItem: Column {
        id: body
    }
}
