pragma Singleton
import QtQuick
import Orvia

// The parental lock: the PIN dialog and the adult-content switch guarded by
// the PIN. The lock keeps no state; the PIN lives (hashed) in the preferences.
QtObject {
    id: root

    // Made on first use: a singleton of the module that named the module's
    // types directly would depend on every file that imports the module.
    property Component pinDialog: null

    // True while item still exists and is shown: flows that outlive their
    // dialogs speak to the user only then.
    function isShown(item: var): bool {
        try {
            return item !== null && item !== undefined && item.visible === true;
        } catch (error) {
            return false;
        }
    }

    // Shows the PIN dialog above parentItem and calls done(pin) with the four
    // digits entered, or done(null) when the user cancels. message may be
    // null or empty: none is shown then.
    function askPin(parentItem: Item, title: string, message: var, done: var) {
        if (!root.pinDialog)
            root.pinDialog = Qt.createComponent("PinDialog.qml");
        const dialog = root.pinDialog.createObject(parentItem, {
            title: title,
            text: message ? String(message) : ""
        });
        if (!dialog) {
            console.warn("askPin: the dialog could not be made:", root.pinDialog.errorString());
            done(null);
            return;
        }
        dialog.finished.connect(pin => {
            dialog.destroy();
            done(pin);
        });
        dialog.open();
    }

    // Switches adult content on only with the right PIN when one exists;
    // switching off, or on without a PIN, happens at once. "PIN yanlış" is
    // told only while pageItem is still shown.
    function setAdultWithPin(pageItem: Item, adult: bool) {
        if (!adult || !AppState.hasPin) {
            AppState.setShowAdult(adult);
            return;
        }
        root.askPin(pageItem, "Aile PIN'i", "Yetişkin içerikleri göstermek için PIN'i gir.", pin => {
            if (pin === null)
                return;
            PinActions.check(pin, (error, matched) => {
                if (matched)
                    AppState.setShowAdult(true);
                else if (root.isShown(pageItem))
                    Toasts.show(error.length > 0 ? error : "PIN yanlış", 0);
            });
        });
    }
}
