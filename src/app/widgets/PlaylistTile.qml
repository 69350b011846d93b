pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// One playlist as a card: the name, its kind and host, and buttons to edit
// and delete it. The active playlist has an amber border on a lighter card.
// A tap makes it active and, once its catalogue is loaded, closes `page`
// when that was opened above another screen.
ButtonBase {
    id: root
    objectName: "playlistTile_" + root.playlistId

    required property double playlistId
    required property string name
    required property string type
    required property string url
    required property bool active
    // The screen holding the tile.
    property Item page: null

    readonly property string subtitle: (root.type === "xtream" ? "Xtream" : "M3U") + " · " + PlaylistActions.hostOf(root.url)

    padding: 14
    rightPadding: 6
    Accessible.name: root.name
    Accessible.description: root.subtitle
    implicitHeight: Math.max(72, implicitContentHeight + topPadding + bottomPadding)

    onClicked: entry.select()

    PlaylistEntry {
        id: entry
        state: AppState
        playlistId: root.playlistId
        onSelected: {
            if (root.page !== null)
                Navigation.close(root.page);
        }
        onErrorTextChanged: {
            if (entry.errorText.length > 0)
                Toasts.show(entry.errorText, 4000);
        }
    }

    contentItem: RowLayout {
        spacing: 4

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            OrviaText {
                objectName: "tileName"
                // Name and subtitle are the tile's own.
                Accessible.ignored: true
                Layout.fillWidth: true
                text: root.name
                color: Theme.primaryText
                font.pixelSize: Theme.bodyLarge.pixelSize
                font.weight: 600
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            OrviaText {
                objectName: "tileSubtitle"
                Accessible.ignored: true
                Layout.fillWidth: true
                text: root.subtitle
                color: Theme.secondaryText
                font.pixelSize: Theme.caption.pixelSize
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        IconButton {
            objectName: "editButton"
            iconName: "edit"
            iconSize: 20
            toolTipText: "Düzenle"
            // By address: the page must outlive this tile.
            onClicked: Navigation.push(Qt.resolvedUrl("../screens/EditPlaylistScreen.qml"), { playlistId: root.playlistId })
        }

        IconButton {
            objectName: "deleteButton"
            iconName: "delete"
            iconSize: 20
            toolTipText: "Sil"
            onClicked: confirm.open()
        }
    }

    background: Rectangle {
        objectName: "tileBackground"
        radius: Theme.radiusControl
        color: root.active ? Theme.raisedSurface : Theme.cardSurface
        border.width: root.active ? 2 : 1
        border.color: root.active ? Theme.accent : Theme.outline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.keyboardFocus ? Theme.focusHighlight : root.hovered || root.down ? Theme.hoverHighlight : "transparent"
        }
    }

    ConfirmDialog {
        id: confirm
        objectName: "deleteDialog"
        title: "Playlist silinsin mi?"
        // A name of thousands of characters would not fit in the window.
        text: root.name.length > 300 ? root.name.slice(0, 300) + "…" : root.name
        confirmText: "Sil"
        destructive: true
        onAnswered: (yes) => {
            if (yes)
                entry.remove();
        }
    }
}
