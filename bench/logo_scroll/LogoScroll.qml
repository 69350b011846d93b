pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// 100 000 rows of logos, 500 distinct addresses on the loopback server,
// scrolled from C++ by moving contentY.
Rectangle {
    id: root

    required property int port

    width: 480
    height: 1000
    color: Theme.pageBackground

    ListView {
        objectName: "logoList"
        anchors.fill: parent
        model: 100000
        reuseItems: true
        cacheBuffer: 0

        delegate: Item {
            id: row

            required property int index

            width: ListView.view.width
            height: 66

            ChannelLogo {
                x: 60
                anchors.verticalCenter: parent.verticalCenter
                size: 42
                name: "Kanal " + row.index
                initials: "K" + (row.index % 10)
                logo: "http://127.0.0.1:" + root.port + "/logo.png?action=" + (row.index % 500)
            }

            Text {
                x: 120
                anchors.verticalCenter: parent.verticalCenter
                text: "Kanal " + row.index
                color: Theme.primaryText
            }
        }
    }
}
