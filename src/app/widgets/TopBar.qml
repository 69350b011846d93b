pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvia

// The bar at the top of a page: page background, the title on the left in 20
// points weight 800, an optional back button ("Geri"); children are placed at
// the right end as the bar's actions.
Rectangle {
    id: root

    property string title
    property bool showBack: false

    default property alias actions: actionRow.data

    signal backRequested()

    implicitHeight: 64
    color: Theme.pageBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: root.showBack ? 8 : 20
        anchors.rightMargin: 12
        spacing: 8

        IconButton {
            objectName: "backButton"
            visible: root.showBack
            iconName: "arrow_back"
            toolTipText: "Geri"
            iconColor: Theme.primaryText
            onClicked: root.backRequested()
        }

        OrviaText {
            objectName: "topBarTitle"
            heading: true
            Layout.fillWidth: true
            text: root.title
            color: Theme.primaryText
            font.pixelSize: Theme.titleBar.pixelSize
            font.weight: 800
            font.letterSpacing: -0.2
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Row {
            id: actionRow
            spacing: 4
        }
    }
}
