import QtQml

// One action of an ItemMenu: icon, label, and whether it removes something
// (drawn in the error colour). selected() runs the action; an action with
// shown false is left out of the menu.
QtObject {
    property string iconName
    property string label
    property bool destructive: false
    property bool shown: true

    signal selected
}
