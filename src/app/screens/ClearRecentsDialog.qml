import QtQuick
import Orvia

// The confirmation in front of clearing the recently watched channels.
ConfirmDialog {
    id: root

    required property LiveSelection selection

    objectName: "clearRecentsDialog"
    title: "Son izlenenler temizlensin mi?"
    text: "İzleme geçmişindeki kanallar listeden kaldırılır. Favorilerin etkilenmez."
    confirmText: "Temizle"
    onAnswered: (yes) => {
        if (yes)
            root.selection.clearRecents();
    }
}
