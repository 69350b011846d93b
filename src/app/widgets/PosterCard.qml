pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Orvia

// A poster cell of the VOD grids and rows: the 2:3 poster with the favourite
// star and the watch-progress bar over it, then the title and the subtitle.
// One pressable area: a click, a tap or Enter runs activated(). With
// secondaryEnabled, a right click runs secondaryActivated with the pointer's
// position (in the card's coordinates, as ItemMenu.popupAt takes it) and a
// long press runs it without one; without it both are ignored. The card
// grows inside an accent focus ring while keyboard focus is on it.
FocusScope {
    id: root
    objectName: "posterCard"

    property string imageUrl
    property string title
    property string subtitle
    // 0..1; a negative value (or 0) shows no bar.
    property real progress: -1
    property bool favorite: false
    property bool secondaryEnabled: false
    // The user's text scale for the two lines under the poster.
    property real textScale: 1

    readonly property alias poster: posterImage
    readonly property alias ring: ring

    signal activated
    // hasPosition is false for a long press; position is then (0, 0).
    signal secondaryActivated(bool hasPosition, point position)

    // The height of a card of the given width (core/poster_metrics).
    function heightFor(textScale: real, width: real): real {
        return PosterStyle.cardHeight(textScale, width);
    }

    implicitWidth: Theme.posterRowCardWidth
    implicitHeight: root.heightFor(root.textScale, root.width)
    activeFocusOnTab: true

    FocusRing {
        id: ring
        anchors.fill: parent
        radius: Theme.posterRadius
        scale: Theme.posterFocusScale
        color: Theme.accent

        ButtonBase {
            id: button
            objectName: "posterCardButton"
            focus: true
            text: root.title
            Accessible.description: root.subtitle
            padding: 0

            onClicked: root.activated()
            onPressAndHold: {
                if (root.secondaryEnabled)
                    root.secondaryActivated(false, Qt.point(0, 0));
            }

            TapHandler {
                objectName: "posterCardSecondaryTap"
                acceptedButtons: Qt.RightButton
                enabled: root.secondaryEnabled
                onTapped: (point) => {
                    const at = button.mapToItem(root, point.position.x, point.position.y);
                    root.secondaryActivated(true, Qt.point(at.x, at.y));
                }
            }

            background: Rectangle {
                radius: Theme.posterRadius
                color: "transparent"
            }

            // The poster's parts refer to each other; the content is then
            // made at once instead of deferred, which a card needs anyway.
            // qmllint disable deferred-property-id
            contentItem: Column {
                spacing: Theme.posterTextGap

                PosterImage {
                    id: posterImage
                    objectName: "posterImage"
                    width: parent.width
                    height: parent.width * 1.5
                    imageUrl: root.imageUrl
                    title: root.title
                    radius: Theme.posterRadius
                    titleSize: Theme.posterTitleSize

                    // The star over its shadow: a black copy of the glyph,
                    // blurred, in a box with room for the blur around it.
                    Item {
                        id: favoriteMark
                        objectName: "posterFavorite"
                        readonly property real shadowRoom: 2 * Theme.posterStarShadowBlur
                        x: parent.width - Theme.posterStarInset - Theme.posterStarSize - favoriteMark.shadowRoom
                        y: Theme.posterStarInset - favoriteMark.shadowRoom
                        width: Theme.posterStarSize + 2 * favoriteMark.shadowRoom
                        height: Theme.posterStarSize + 2 * favoriteMark.shadowRoom
                        visible: root.favorite

                        Item {
                            objectName: "posterFavoriteShadow"
                            anchors.fill: parent
                            layer.enabled: true
                            layer.effect: ShaderEffect {
                                readonly property size texel: Qt.size(
                                    1 / Math.max(1, favoriteMark.width * Screen.devicePixelRatio),
                                    1 / Math.max(1, favoriteMark.height * Screen.devicePixelRatio))
                                // The blur radius as a Gaussian's sigma, in pixels.
                                readonly property real sigma: (Theme.posterStarShadowBlur * 0.57735 + 0.5)
                                    * Screen.devicePixelRatio
                                readonly property color color: Theme.shadow
                                fragmentShader: "qrc:/Orvia/widgets/shaders/poster_shadow.frag.qsb"
                            }

                            Icon {
                                anchors.centerIn: parent
                                name: "star"
                                size: Theme.posterStarSize
                                color: Theme.shadow
                            }
                        }

                        Icon {
                            id: star
                            objectName: "posterFavoriteStar"
                            anchors.centerIn: parent
                            name: "star"
                            size: Theme.posterStarSize
                            color: Theme.accent
                        }
                    }

                    Rectangle {
                        objectName: "posterProgressTrack"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: Theme.posterProgressHeight
                        visible: root.progress > 0
                        color: Theme.posterProgressTrack

                        Rectangle {
                            objectName: "posterProgressValue"
                            height: parent.height
                            width: parent.width * Math.min(1, Math.max(0, root.progress))
                            color: Theme.accent
                        }
                    }
                }

                OrviaText {
                    objectName: "posterCardTitle"
                    width: parent.width
                    text: root.title
                    color: Theme.primaryText
                    font.pixelSize: Theme.posterCardTitleSize * root.textScale
                    font.weight: 600
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }

                OrviaText {
                    objectName: "posterCardSubtitle"
                    width: parent.width
                    text: root.subtitle
                    color: Theme.secondaryText
                    font.pixelSize: Theme.posterCardSubtitleSize * root.textScale
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }
        }
    }
}
