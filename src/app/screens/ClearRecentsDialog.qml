import QtQuick
import Orvia

// The confirmation in front of clearing the recently watched channels.
// Closed, it gives the keyboard focus back to the control that opened it;
// when clearing took that control away ("Temizle" shows only while there are
// recent channels), the next control in Tab order takes the focus.
ConfirmDialog {
    id: root

    required property LiveSelection selection
    // The focus when the dialog opened.
    property Item opener: null

    objectName: "clearRecentsDialog"
    title: "Son izlenenler temizlensin mi?"
    text: "İzleme geçmişindeki kanallar listeden kaldırılır. Favorilerin etkilenmez."
    confirmText: "Temizle"
    onAnswered: (yes) => {
        if (yes)
            root.selection.clearRecents();
    }
    onAboutToShow: root.opener = root.parent ? root.parent.Window.activeFocusItem : null
    onClosed: {
        const item = root.opener;
        root.opener = null;
        if (!item)
            return;
        const target = item.visible ? item : item.nextItemInFocusChain(true);
        if (target)
            target.forceActiveFocus(Qt.PopupFocusReason);
    }
}
