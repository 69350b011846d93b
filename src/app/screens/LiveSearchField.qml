import QtQuick
import QtQuick.Layouts
import Orvia

// The search field with its clear button, and "Vazgeç" while searching.
RowLayout {
    id: root

    required property LiveSearch search
    // The field has the focus.
    readonly property bool fieldFocused: field.fieldFocus !== null && field.fieldFocus.activeFocus
    readonly property bool searching: root.fieldFocused || root.search.text.length > 0

    // The search was left; the focus is no longer in the field, and the
    // screen decides where it goes.
    signal cancelled

    function cancel() {
        root.search.clear();
        if (field.fieldFocus)
            field.fieldFocus.focus = false;
        root.cancelled();
    }

    spacing: 8

    // Typing assigns the field's text and so ends its binding to the search:
    // a search cleared elsewhere ("Vazgeç", a category chip, "Temizle") is
    // written back here.
    Connections {
        target: root.search
        function onTextChanged() {
            if (field.text !== root.search.text)
                field.text = root.search.text;
        }
    }

    OrviaTextField {
        id: field
        objectName: "searchField"
        Layout.fillWidth: true
        iconName: "search"
        accessibleName: "Kanal ara"
        placeholderText: AppState.visibleCount + " kanalda ara"
        inputMethodHints: Qt.ImhNoPredictiveText
        text: root.search.text
        onTextChanged: root.search.text = field.text
        // With nothing typed the field's focus alone holds the search view
        // open, so leaving it forward closes the view first: the next stop is
        // then the list's header or the list, not the recent channels that are
        // about to hide (and would take the focus away with them).
        onTabPressed: (event) => {
            if ((event.modifiers & Qt.ShiftModifier) || root.search.text.length > 0)
                return;
            event.accepted = true;
            const inner = field.fieldFocus;
            inner.focus = false;
            const next = inner.nextItemInFocusChain(true);
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason);
        }

        IconButton {
            objectName: "clearSearch"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: root.search.text.length > 0
            iconName: "close"
            iconSize: 20
            toolTipText: "Temizle"
            onClicked: root.search.clear()
        }
    }

    TextButton {
        objectName: "cancelSearch"
        visible: root.searching
        text: "Vazgeç"
        onClicked: root.cancel()
    }
}
