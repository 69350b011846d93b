pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Supplies the focus of a text field and whether it may be edited (always:
// no field of the application is read-only). The field is made from builder,
// a component with the required properties `focusNode` (TvFocusNode) and
// `editable` (bool). Keys are not intercepted: they all go on to the field and
// the surrounding navigation.
FocusScope {
    id: root

    property Component builder: null
    // A focus from outside: used instead of one of our own and never destroyed
    // here, so its owner can keep using it after this wrapper is gone.
    property TvFocusNode focusNode: null
    readonly property TvFocusNode effectiveFocusNode: root.focusNode !== null ? root.focusNode : ownFocusNode
    readonly property Item field: root.built

    property Item built: null
    property TvFocusNode attachedNode: null
    property bool completed: false

    implicitWidth: root.built ? root.built.implicitWidth : 0
    implicitHeight: root.built ? root.built.implicitHeight : 0

    function attach() {
        if (root.attachedNode && root.attachedNode !== root.effectiveFocusNode && root.attachedNode.target === root.built)
            root.attachedNode.target = null;
        root.attachedNode = root.effectiveFocusNode;
        root.attachedNode.target = root.built;
    }

    function build() {
        if (root.built) {
            if (root.attachedNode && root.attachedNode.target === root.built)
                root.attachedNode.target = null;
            root.built.destroy();
        }
        root.built = null;
        if (!root.builder)
            return;
        const field = root.builder.createObject(root, {
            focusNode: root.effectiveFocusNode,
            editable: true,
            focus: true,
            width: Qt.binding(() => root.width)
        });
        if (!field) {
            console.warn("TvEditable: the field could not be made:", root.builder.errorString());
            return;
        }
        root.built = field;
        root.attach();
    }

    TvFocusNode {
        id: ownFocusNode
    }

    Component.onCompleted: {
        root.completed = true;
        root.build();
    }
    onBuilderChanged: if (root.completed) root.build()
    onEffectiveFocusNodeChanged: if (root.built) root.attach()
}
