pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// A row of mutually exclusive segments in one outlined frame. The selected
// segment is accent with ink-on-accent text. Each segment is a Tab stop; the
// frame's 1-point outline becomes 3 points of accent while one of them has
// keyboard focus, and the focused segment itself is highlighted.
FocusScope {
    id: root

    // The segments' texts.
    property var model: []
    property int currentIndex: 0
    readonly property bool keyboardFocus: root.activeFocus && FocusMode.keyboard

    // A segment was chosen by pointer or keys; currentIndex is already set.
    signal activated(int index)

    implicitWidth: Math.max(segments.widest * segments.count, 96)
    implicitHeight: 48

    function focusSegment(index: int) {
        const segment = segments.itemAt(index);
        if (segment)
            segment.forceActiveFocus(Qt.TabFocusReason);
    }

    function choose(index: int) {
        root.currentIndex = index;
        root.activated(index);
    }

    Rectangle {
        objectName: "segmentedFrame"
        anchors.fill: parent
        radius: Theme.radiusControl
        color: "transparent"
        border.width: root.keyboardFocus ? 3 : 1
        border.color: root.keyboardFocus ? Theme.accent : Theme.outline
    }

    Row {
        anchors.fill: parent
        anchors.margins: 4

        Repeater {
            id: segments

            property real widest: 0

            model: root.model

            delegate: ButtonBase {
                id: segment

                required property int index
                required property string modelData
                readonly property bool selected: root.currentIndex === segment.index

                objectName: "segment" + segment.index
                Accessible.checkable: true
                Accessible.checked: segment.selected
                width: segments.count > 0 ? parent.width / segments.count : 0
                height: parent.height
                text: segment.modelData
                leftPadding: 16
                rightPadding: 16
                font.pixelSize: Theme.bodyMedium.pixelSize
                font.weight: 600
                Component.onCompleted: segments.widest = Math.max(segments.widest, segment.implicitWidth + 8)

                contentItem: ButtonContent {
                    text: segment.text
                    font: segment.font
                    color: segment.selected ? Theme.inkOnAccent : Theme.primaryText
                }

                background: Rectangle {
                    implicitHeight: 40
                    radius: Theme.radiusSegment
                    color: segment.selected ? Theme.accent : segment.keyboardFocus ? Theme.focusHighlight : segment.hovered ? Theme.hoverHighlight : "transparent"
                    border.width: segment.selected && segment.keyboardFocus ? 2 : 0
                    border.color: Theme.inkOnAccent
                }

                // The arrow keys move between the segments and stop at the ends.
                Keys.onLeftPressed: root.focusSegment(segment.index - 1)
                Keys.onRightPressed: root.focusSegment(segment.index + 1)
                onClicked: root.choose(segment.index)
            }
        }
    }
}
