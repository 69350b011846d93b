pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// One row of a channel list: number, logo, name with its quality badge, the
// category line, the favourite star and, on the playing channel, the
// full-screen mark. The playing (selected) tile is amber with dark text.
// A click, a tap or Enter runs activated(); a long press or the menu key
// opens the item menu as a sheet, a right click as a pop-up at the pointer.
// List delegates pass the model's roles straight in.
FocusScope {
    id: root
    objectName: "channelTile_" + root.channelId

    required property string channelId
    required property int number
    required property string name
    required property string quality
    required property string logo
    required property string initials
    required property string categoryLine
    // The item menu's subtitle; empty when the category is unknown.
    property string categoryTitle
    required property bool favorite
    // The channel is the one playing.
    property bool selected: false
    property bool showCategory: false
    // The tile stands in a list of recent channels: its menu can remove it there.
    property bool inRecents: false
    // A stop of Tab on its own. A list that is one stop itself, walked with the
    // arrows, turns this off; a click still focuses the tile.
    property bool tabStop: true

    readonly property bool categoryShown: root.showCategory && root.categoryLine.length > 0
    readonly property color mainInk: root.selected ? Theme.inkOnAccent : Theme.primaryText
    readonly property color dimInk: root.selected ? Theme.channelTileDimInk : Theme.secondaryText
    // Made on first use: a list makes a tile for every row it shows, and the
    // menu's pop-up and sheet with their entries cost more than the rest of
    // the tile. With createObject, as a Loader cannot instantiate a
    // component of a file with bound component behaviour on this Qt version.
    readonly property ItemMenu menu: root.madeMenu
    property ItemMenu madeMenu: null

    signal activated

    function openMenu(): ItemMenu {
        if (!root.madeMenu)
            root.madeMenu = menuComponent.createObject(root);
        return root.madeMenu;
    }

    implicitWidth: ring.implicitWidth
    implicitHeight: Theme.channelTileHeight
    activeFocusOnTab: root.tabStop

    FocusRing {
        id: ring
        anchors.fill: parent
        radius: Theme.radiusMedium
        scale: 1
        color: root.selected ? Theme.channelTileSelectedRing : Theme.accent

        ButtonBase {
            id: button
            objectName: "channelTileButton"
            focus: true
            focusPolicy: root.tabStop ? Qt.StrongFocus : Qt.ClickFocus
            text: root.name
            Accessible.description: root.categoryShown ? root.categoryLine : ""
            leftPadding: 8
            rightPadding: 12
            topPadding: 6
            bottomPadding: 6

            onClicked: root.activated()
            onPressAndHold: root.openMenu().openSheet()
            Keys.onMenuPressed: root.openMenu().openSheet()

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: (point) => root.openMenu().popupAt(button, point.position.x, point.position.y)
            }

            background: Rectangle {
                objectName: "channelTileBackground"
                radius: Theme.radiusMedium
                color: root.selected ? Theme.accent : button.hovered || button.down ? Theme.hoverHighlight : "transparent"
            }

            // The name row's parts refer to each other; the content is then
            // made at once instead of deferred, which a tile needs anyway.
            // qmllint disable deferred-property-id
            contentItem: RowLayout {
                spacing: 12

                OrviaText {
                    objectName: "channelNumber"
                    Accessible.ignored: true
                    Layout.preferredWidth: Theme.channelNumberWidth
                    Layout.alignment: Qt.AlignVCenter
                    horizontalAlignment: Text.AlignRight
                    text: root.number > 0 ? String(root.number) : ""
                    color: root.dimInk
                    font.pixelSize: Theme.caption.pixelSize
                    font.weight: 600
                    elide: Text.ElideLeft
                }

                ChannelLogo {
                    objectName: "channelLogo"
                    Layout.alignment: Qt.AlignVCenter
                    size: Theme.channelLogoSize
                    logo: root.logo
                    name: root.name
                    initials: root.initials
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 2

                    // The badge follows the name; a long name gives way to it.
                    Item {
                        id: nameRow
                        Layout.fillWidth: true
                        implicitHeight: Math.max(nameText.implicitHeight, badge.implicitHeight)

                        OrviaText {
                            id: nameText
                            objectName: "channelName"
                            Accessible.ignored: true
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(nameText.implicitWidth, nameRow.width - (badge.visible ? badge.implicitWidth + 8 : 0))
                            text: root.name
                            color: root.mainInk
                            font.pixelSize: Theme.bodyRelaxed.pixelSize
                            font.weight: 600
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        QualityBadge {
                            id: badge
                            objectName: "channelQuality"
                            anchors.verticalCenter: parent.verticalCenter
                            x: nameText.width + 8
                            visible: root.quality.length > 0
                            text: root.quality
                            selected: root.selected
                        }
                    }

                    OrviaText {
                        objectName: "channelCategory"
                        Accessible.ignored: true
                        Layout.fillWidth: true
                        visible: root.categoryShown
                        text: root.categoryLine
                        color: root.dimInk
                        font.pixelSize: Theme.bodySmall.pixelSize
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                Icon {
                    objectName: "channelFavorite"
                    Layout.alignment: Qt.AlignVCenter
                    visible: root.favorite
                    name: "star"
                    size: 20
                    color: root.selected ? Theme.inkOnAccent : Theme.accent
                }

                Icon {
                    objectName: "channelFullscreen"
                    Layout.alignment: Qt.AlignVCenter
                    visible: root.selected
                    name: "fullscreen"
                    size: 22
                    color: Theme.inkOnAccent
                }
            }
        }
    }

    Component {
        id: menuComponent

        ItemMenu {
            title: root.name
            subtitle: root.categoryTitle

            MenuAction {
                objectName: "watchAction"
                iconName: "play_arrow"
                label: root.selected ? "Tam ekran izle" : "İzle"
                onSelected: root.activated()
            }

            MenuAction {
                objectName: "favoriteAction"
                iconName: root.favorite ? "star_border" : "star"
                label: root.favorite ? "Favorilerden çıkar" : "Favorilere ekle"
                onSelected: {
                    const name = root.name;
                    const nowFavorite = AppState.toggleFavorite(root.channelId);
                    Toasts.show(nowFavorite ? name + " favorilere eklendi" : "Favorilerden çıkarıldı", 0);
                }
            }

            MenuAction {
                objectName: "removeRecentAction"
                iconName: "history_toggle_off"
                label: "Son izlenenlerden kaldır"
                destructive: true
                shown: root.inRecents
                onSelected: {
                    AppState.removeRecentChannel(root.channelId);
                    Toasts.show("Son izlenenlerden kaldırıldı", 0);
                }
            }
        }
    }
}
