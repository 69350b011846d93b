import QtQuick

Text {
    id: root
    property real size: 40
    font.pixelSize: root.size
    font.weight: 800
    textFormat: Text.StyledText
    text: "<font color='#F4F4F5'>Or</font><font color='#FBBF24'>via</font>"
}
