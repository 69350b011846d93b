import QtQuick

Item {
    id: root
    SplashScreen { anchors.fill: parent }
}
