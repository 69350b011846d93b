pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Orvia

// A poster, cover or still: the picture from its address, scaled to cover
// the box and clipped to the rounded corners, or, while there is no picture
// (none given, still loading, failed for good), the generated placeholder:
// the title bottom-left on a diagonal gradient of the title's colour. A
// poster already decoded shows in the first frame, without the placeholder.
// Items given as children are drawn over the picture, clipped with it.
// Decorative: the card around it carries the title.
Item {
    id: root

    property string imageUrl
    property string title
    property real radius: Theme.posterRadius
    property real titleSize: Theme.posterTitleSize
    default property alias overlay: overlayHolder.data

    // Read when the address changes: whether the poster can be had at once.
    readonly property bool cachedAtStart: root.imageUrl.length > 0 && PosterStyle.isCached(root.imageUrl)
    // The picture arrived and has pixels; a failed poster finishes empty.
    readonly property bool showsPicture: picture.status === Image.Ready && picture.implicitWidth > 0

    Accessible.ignored: true

    Item {
        id: content
        anchors.fill: parent
        // Everything inside, picture and overlays, is cut to the rounded corners.
        layer.enabled: root.radius > 0
        layer.effect: ShaderEffect {
            readonly property size size: Qt.size(content.width * Screen.devicePixelRatio,
                content.height * Screen.devicePixelRatio)
            readonly property real radius: root.radius * Screen.devicePixelRatio
            fragmentShader: "qrc:/Orvia/widgets/shaders/poster_round.frag.qsb"
        }

        ShaderEffect {
            objectName: "posterPlaceholder"
            anchors.fill: parent
            visible: !root.showsPicture
            readonly property size size: Qt.size(width, height)
            readonly property color startColor: PosterStyle.tint(root.title)
            readonly property color endColor: PosterStyle.tintEnd(root.title)
            fragmentShader: "qrc:/Orvia/widgets/shaders/poster_gradient.frag.qsb"

            OrviaText {
                objectName: "posterPlaceholderTitle"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: Theme.posterPlaceholderInset
                text: root.title
                color: Theme.primaryText
                font.pixelSize: Math.max(1, root.titleSize)
                font.weight: 800
                lineHeight: Theme.posterPlaceholderLineHeight
                wrapMode: Text.Wrap
                maximumLineCount: Theme.posterPlaceholderMaxLines
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }

        Image {
            id: picture
            objectName: "posterPicture"
            anchors.fill: parent
            visible: root.showsPicture
            // A cached poster comes synchronously from the cache provider;
            // any other from the network, off the UI thread.
            asynchronous: !root.cachedAtStart
            source: root.imageUrl.length === 0 ? ""
                : root.cachedAtStart ? PosterStyle.cachedSource(root.imageUrl) : PosterStyle.imageSource(root.imageUrl)
            fillMode: Image.PreserveAspectCrop
            smooth: true
        }

        Item {
            id: overlayHolder
            anchors.fill: parent
        }
    }
}
