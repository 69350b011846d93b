import QtQuick
import Orvia

// The category picker embedded as the left pane of a wide layout, the
// category sheet and the library sheet, with what the library sheet returned.
Rectangle {
    id: page
    objectName: "pickerPage"
    color: Theme.pageBackground

    readonly property CategoryPicker picker: picker
    readonly property CategorySheet categorySheet: categorySheet
    readonly property LibrarySheet librarySheet: librarySheet
    property var chosenIds: []
    property int dismissals: 0

    CategoryPicker {
        id: picker
        objectName: "embeddedPicker"
        width: 320
        height: parent.height
        embedded: true
    }

    Rectangle {
        x: picker.width
        width: 1
        height: parent.height
        color: Theme.divider
    }

    CategorySheet {
        id: categorySheet
    }

    LibrarySheet {
        id: librarySheet
        onChosen: (id) => page.chosenIds = page.chosenIds.concat([id])
        onDismissed: page.dismissals += 1
    }
}
