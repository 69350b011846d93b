pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// An indeterminate progress indicator: a three-quarter arc turning once a second.
// The arc is painted once; only its rotation is animated.
Item {
    id: root

    property real size: 18
    property color color: Theme.accent
    property bool running: root.visible

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const context = arc.getContext("2d");
            context.reset();
            const line = Math.max(2, root.size / 9);
            context.lineWidth = line;
            context.lineCap = "round";
            context.strokeStyle = root.color;
            context.beginPath();
            context.arc(width / 2, height / 2, (Math.min(width, height) - line) / 2, 0, Math.PI * 1.5);
            context.stroke();
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running
        }
    }

    onColorChanged: arc.requestPaint()
    onSizeChanged: arc.requestPaint()
}
