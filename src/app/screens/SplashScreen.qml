import QtQuick

Rectangle {
    id: root
    color: Theme.pageBackground
    BrandMark { anchors.centerIn: parent; size: 40 }
}
