import QtQuick
import Orvia

// A large icon over a centred grey text, for a list with nothing in it.
Item {
    id: root

    property string iconName
    property string text

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 12

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.iconName
            size: Theme.emptyStateIconSize
            color: Theme.mutedText
        }

        OrviaText {
            Accessible.ignored: true
            width: parent.width
            text: root.text
            color: Theme.secondaryText
            font.pixelSize: Theme.bodyMedium.pixelSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
