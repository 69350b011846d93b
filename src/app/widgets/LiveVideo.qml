pragma Singleton
import QtQuick
import Orvia

// The one view of the live player, shared by every screen that shows live
// video (the preview, the full-screen player). libmpv takes one render
// context per player, and a context that goes away takes the running
// stream's video with it; so there is one view, and it moves from holder to
// holder inside the window, which keeps its context. The last holder to take
// it shows it; when that one lets go, the one before gets it back.
QtObject {
    id: root

    // Made on the first take(), by address: a singleton of this module that
    // named one of its types would depend on itself.
    property Item view: null
    // Holders, the one showing the view last.
    property list<Item> holders

    // slot shows the view, filling it, until release(slot) or its end.
    function take(slot: Item) {
        if (!root.view) {
            // Kept by the window's content item, so no holder's end takes it along.
            const owner = slot.Window.contentItem ? slot.Window.contentItem : slot;
            const component = Qt.createComponent("VideoView.qml");
            root.view = component.createObject(owner, {
                objectName: "liveVideo",
                player: Playback.player
            });
        }
        root.release(slot);
        root.holders.push(slot);
        root.place();
    }

    function release(slot: Item) {
        const kept = [];
        for (let i = 0; i < root.holders.length; ++i) {
            const holder = root.holders[i];
            if (holder && holder !== slot)
                kept.push(holder);
        }
        root.holders = kept;
        root.place();
    }

    function place() {
        if (!root.view)
            return;
        const holder = root.holders.length > 0 ? root.holders[root.holders.length - 1] : null;
        root.view.anchors.fill = undefined;
        root.view.parent = holder;
        if (holder)
            root.view.anchors.fill = holder;
    }
}
