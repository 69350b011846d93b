pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Shown while the application boots: the brand mark alone.
Rectangle {
    id: root
    objectName: "splashScreen"
    color: Theme.pageBackground

    BrandMark {
        objectName: "splashBrandMark"
        anchors.centerIn: parent
        size: 40
    }
}
