pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Orvia

// The square logo of a channel, `size` points a side: the picture from its
// address on a raised box with a 3-point margin, or, while there is no
// picture (none given, still loading, failed), the generated tile: the
// initials on the colour of the name. Decorative: the row around it carries
// the channel's name.
Item {
    id: root

    property string logo
    property string name
    property string initials
    property real size: 42

    // The picture arrived and has pixels; a failed logo finishes empty.
    readonly property bool showsPicture: picture.status === Image.Ready && picture.implicitWidth > 0

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    Rectangle {
        objectName: "logoFallback"
        anchors.fill: parent
        visible: !root.showsPicture
        radius: root.size * Theme.logoRadiusRatio
        color: LogoStyle.fallbackColor(root.name)

        OrviaText {
            objectName: "logoInitials"
            anchors.centerIn: parent
            text: root.initials
            color: Theme.primaryText
            font.pixelSize: Math.max(1, root.size * Theme.logoInitialsRatio)
            font.weight: Font.Bold
            Accessible.ignored: true
        }
    }

    Rectangle {
        objectName: "logoBox"
        anchors.fill: parent
        visible: root.showsPicture
        radius: root.size * Theme.logoRadiusRatio
        color: Theme.raisedSurface
        clip: true

        Image {
            id: picture
            objectName: "logoImage"
            anchors.fill: parent
            anchors.margins: Theme.logoInset
            source: root.logo.length > 0 ? LogoStyle.imageSource(root.logo) : ""
            // Decoded at the tile's side in device pixels, not at the file's size.
            sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
            fillMode: Image.PreserveAspectFit
            smooth: false
            asynchronous: true
        }
    }
}
