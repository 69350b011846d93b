pragma ComponentBehavior: Bound
import QtQuick

// The focus of an editable field, held apart from the field: whoever made it
// can ask for focus or read whether the field has it, also across the field
// being built again. A TvEditable attaches its field here.
QtObject {
    id: root

    // The field attached now; null while none is (the field went away with its wrapper).
    property Item target: null
    readonly property bool hasFocus: root.target !== null && root.target.activeFocus

    function requestFocus(): bool {
        if (!root.target)
            return false;
        root.target.forceActiveFocus(Qt.OtherFocusReason);
        return true;
    }
}
