pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// "Sıralama": the four modes, the current one checked. Choosing one closes
// the dialog and gives chosen(value); dismissing it gives nothing.
OrviaDialog {
    id: root
    objectName: "vodSortDialog"

    required property VodBrowserFlow flow

    signal chosen(string value)

    title: "Sıralama"

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4

        Repeater {
            model: root.flow.sortValues

            ListRow {
                id: row
                required property string modelData
                objectName: "sortChoice_" + row.modelData
                Layout.fillWidth: true
                title: root.flow.sortLabel(row.modelData)
                selected: row.modelData === root.flow.sortMode
                leading: Component {
                    Item {
                        implicitWidth: 28
                        implicitHeight: 24
                        Icon {
                            anchors.centerIn: parent
                            visible: row.modelData === root.flow.sortMode
                            name: "check"
                            size: 20
                            color: Theme.accent
                        }
                    }
                }
                onClicked: {
                    const value = row.modelData;
                    root.close();
                    root.chosen(value);
                }
            }
        }
    }
}
