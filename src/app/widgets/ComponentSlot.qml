pragma ComponentBehavior: Bound
import QtQuick

// Holds one instance of a component given by the caller, sized by it. Made
// with createObject rather than a Loader: a Loader cannot instantiate a
// component from a file with bound component behaviour on this Qt version.
Item {
    id: root

    property Component component: null
    readonly property Item item: root.built

    property Item built: null
    property bool completed: false

    implicitWidth: root.built ? root.built.implicitWidth : 0
    implicitHeight: root.built ? root.built.implicitHeight : 0
    visible: root.built !== null

    function rebuild() {
        if (root.built)
            root.built.destroy();
        root.built = root.component ? root.component.createObject(root) : null;
        if (root.built)
            root.built.anchors.centerIn = root;
    }

    Component.onCompleted: {
        root.completed = true;
        root.rebuild();
    }
    onComponentChanged: if (root.completed) root.rebuild()
}
