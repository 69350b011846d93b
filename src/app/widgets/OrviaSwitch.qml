pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// An on/off switch: when on, an ink-on-accent thumb on an accent track. Its
// optional text stands to the left. Keyboard focus shows the focus highlight
// around the thumb.
ButtonBase {
    id: root

    checkable: true
    implicitHeight: Math.max(root.implicitContentHeight, root.implicitIndicatorHeight) + root.topPadding + root.bottomPadding
    spacing: 12
    font.pixelSize: Theme.bodyRelaxed.pixelSize

    indicator: Rectangle {
        objectName: "switchTrack"
        x: root.width - width - root.rightPadding
        y: (root.height - height) / 2
        implicitWidth: 52
        implicitHeight: 32
        radius: height / 2
        color: root.checked ? Theme.accent : Theme.raisedSurface
        border.width: root.checked ? 0 : 2
        border.color: Theme.outline

        Rectangle {
            objectName: "switchThumb"
            readonly property real size: root.checked || root.down ? 24 : 16
            x: root.checked ? parent.width - width - 4 : (parent.height - height) / 2
            anchors.verticalCenter: parent.verticalCenter
            width: size
            height: size
            radius: width / 2
            color: root.checked ? Theme.inkOnAccent : Theme.secondaryText

            Behavior on x {
                NumberAnimation {
                    duration: 120
                }
            }

            // The focus or hover halo, drawn behind the thumb.
            Rectangle {
                z: -1
                anchors.centerIn: parent
                width: 40
                height: 40
                radius: Theme.radiusExtraLarge
                color: root.keyboardFocus ? Theme.focusHighlight : root.hovered ? Theme.hoverHighlight : "transparent"
            }
        }
    }

    contentItem: OrviaText {
        rightPadding: root.indicator.width + root.spacing
        // The switch carries the text as its name.
        Accessible.ignored: true
        visible: root.text.length > 0
        text: root.text
        font: root.font
        color: Theme.primaryText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: null
}
