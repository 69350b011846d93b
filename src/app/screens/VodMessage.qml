import QtQuick
import QtQuick.Layouts
import Orvia

// The VOD browser's block for empty and informative states: the icon, then
// the text, centred with 32 points of space around them.
Item {
    id: root

    property string iconName
    property string text

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.max(0, root.width - 64)
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: root.iconName
            size: 36
            color: Theme.secondaryText
        }

        OrviaText {
            objectName: "vodMessageText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.5
            color: Theme.secondaryText
            text: root.text
        }
    }
}
