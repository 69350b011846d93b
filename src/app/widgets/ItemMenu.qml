pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvia

// The context menu of an item (a channel, a category, a poster): a pop-up
// at the pointer for a secondary click, without title, or a bottom sheet with
// the title and subtitle for a long press or the keyboard. The chosen action
// runs once the menu has closed; dismissing it runs nothing. With no shown
// action nothing opens.
Item {
    id: root

    property string title
    property string subtitle
    default property list<MenuAction> actions

    readonly property bool opened: popupMenu.opened || sheet.opened
    // The action chosen in the sheet runs after the sheet has closed.
    property MenuAction chosen: null

    function shownActions(): list<MenuAction> {
        const shown = [];
        for (let i = 0; i < root.actions.length; ++i)
            if (root.actions[i].shown)
                shown.push(root.actions[i]);
        return shown;
    }

    // A pop-up at point (x, y) of item.
    function popupAt(item: Item, x: real, y: real) {
        if (root.shownActions().length === 0)
            return;
        const overlay = T.Overlay.overlay;
        const at = item.mapToItem(overlay, x, y);
        popupMenu.parent = overlay;
        popupMenu.popup(overlay, at.x, at.y);
    }

    function openSheet() {
        if (root.shownActions().length === 0)
            return;
        root.chosen = null;
        sheet.open();
    }

    visible: false

    OrviaMenu {
        id: popupMenu
        objectName: "itemMenuPopup"

        Repeater {
            model: root.shownActions()

            delegate: OrviaMenuItem {
                id: entry

                required property MenuAction modelData

                text: entry.modelData?.label ?? ""
                iconName: entry.modelData?.iconName ?? ""
                destructive: entry.modelData?.destructive ?? false
                onTriggered: entry.modelData?.selected()
            }
        }
    }

    BottomSheet {
        id: sheet
        objectName: "itemMenuSheet"

        onClosed: {
            const action = root.chosen;
            root.chosen = null;
            if (action)
                action.selected();
        }

        OrviaText {
            objectName: "itemMenuTitle"
            x: 24
            width: sheet.availableWidth - 48
            text: root.title
            color: Theme.primaryText
            font.pixelSize: Theme.menuTitle.pixelSize
            font.weight: 800
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        OrviaText {
            objectName: "itemMenuSubtitle"
            x: 24
            width: sheet.availableWidth - 48
            visible: root.subtitle.length > 0
            text: root.subtitle
            color: Theme.secondaryText
            font.pixelSize: Theme.caption.pixelSize
            elide: Text.ElideRight
        }

        Item {
            width: 1
            height: 8
        }

        Repeater {
            model: root.shownActions()

            delegate: ListRow {
                id: row

                required property MenuAction modelData

                x: 8
                width: sheet.availableWidth - 16
                title: row.modelData?.label ?? ""
                titleColor: row.modelData?.destructive ? Theme.error : Theme.primaryText
                titleWeight: 600
                leading: Component {
                    Icon {
                        name: row.modelData?.iconName ?? ""
                        size: 22
                        color: row.modelData?.destructive ? Theme.error : Theme.secondaryText
                    }
                }
                onClicked: {
                    root.chosen = row.modelData;
                    sheet.close();
                }
            }
        }
    }
}
