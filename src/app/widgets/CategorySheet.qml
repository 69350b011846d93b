pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// showCategorySheet: the category picker in a modal bottom sheet at 92 % of
// the window's height. Each opening makes a new picker, so its search and
// group start afresh; a choice closes the sheet.
BottomSheet {
    id: root
    objectName: "categorySheet"

    // The picker of the open sheet; null while closed.
    property CategoryPicker picker: null

    heightFraction: 0.92

    onAboutToShow: {
        if (root.picker)
            root.picker.destroy();
        root.picker = pickerComponent.createObject(holder) as CategoryPicker;
    }
    onOpened: if (root.picker) root.picker.searchField.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        if (root.picker)
            root.picker.destroy();
        root.picker = null;
    }

    Component {
        id: pickerComponent

        CategoryPicker {
            anchors.fill: parent
            embedded: false
            onPicked: root.close()
        }
    }

    Item {
        id: holder
        width: root.availableWidth
        height: root.availableHeight
    }
}
