pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Channel tiles as the live screen shows them: a column of tiles in fixed
// states, and two lists over the same channels of the application state, so
// that a change made through one tile shows on the other. Counts the
// activations of each tile.
Rectangle {
    id: page
    objectName: "tilesPage"

    property int activations: 0
    // The logo of a tile that comes and goes, as a row scrolled past does.
    property string transientLogo
    property string lastActivated

    color: Theme.pageBackground

    component FixedTile: ChannelTile {
        width: 360
        number: 0
        quality: ""
        logo: ""
        initials: "KA"
        categoryLine: ""
        favorite: false
        onActivated: {
            page.activations++;
            page.lastActivated = channelId;
        }
    }

    Column {
        x: 16
        y: 16
        spacing: 4

        FixedTile {
            objectName: "selectedTile"
            channelId: "fixed-selected"
            number: 12
            name: "Seçili Kanal"
            quality: "FHD"
            initials: "SK"
            categoryLine: "TR · Haber"
            favorite: true
            selected: true
            showCategory: true
        }
        FixedTile {
            objectName: "plainTile"
            channelId: "fixed-plain"
            number: 7
            name: "Düz Kanal"
            quality: "HD"
            initials: "DK"
            categoryLine: "TR · Haber"
            favorite: true
            showCategory: true
        }
        FixedTile {
            objectName: "unknownCategoryTile"
            channelId: "fixed-unknown"
            number: 3
            name: "Kategorisiz"
            initials: "KA"
            showCategory: true
        }
        FixedTile {
            objectName: "hiddenCategoryTile"
            channelId: "fixed-hidden"
            number: 4
            name: "Kategorisiz"
            initials: "KA"
            categoryLine: "TR · Haber"
        }
    }

    component ChannelList: ListView {
        id: list

        width: 380
        height: 420
        spacing: 0
        clip: true
        reuseItems: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        model: AppState.shownChannels

        delegate: Component {
            ChannelTile {
                required property int index
                required categoryTitle

                objectName: list.objectName + "_" + index
                width: ListView.view.width
                showCategory: true
                inRecents: list.objectName === "recentList"
                onActivated: {
                    page.activations++;
                    page.lastActivated = channelId;
                }
            }
        }
    }

    Item {
        objectName: "transientTile"
        x: 16
        y: 400
        width: 42
        height: 42

        Repeater {
            model: page.transientLogo.length > 0 ? 1 : 0

            delegate: ChannelLogo {
                logo: page.transientLogo
                name: "Geçici"
                initials: "GE"
            }
        }
    }

    ChannelList {
        objectName: "allList"
        x: 400
        y: 16
    }

    ChannelList {
        objectName: "recentList"
        x: 800
        y: 16
    }
}
