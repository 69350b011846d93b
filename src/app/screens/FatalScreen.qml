import QtQuick

Rectangle {
    id: root
    color: Theme.pageBackground
}
