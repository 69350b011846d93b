pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvia

// The first-run screen of a wide window: on the left how to add a playlist
// from a phone (the web panel's QR code with the device code and key), on the
// right the playlists, the form and the note. Polls the service while shown.
Rectangle {
    id: root
    objectName: "wideFirstRun"

    property string deviceCode: AppState.deviceCode
    property string deviceKey: AppState.deviceKey
    // The screen holding this layout.
    property Item page: null

    readonly property string panelAddress: PlaylistActions.webPanelAddress(root.deviceCode)

    color: Theme.pageBackground

    RowLayout {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        height: 72

        BrandMark {
            size: 30
        }

        RemotePlaylistWatcher {}

        Item {
            Layout.fillWidth: true
        }
    }

    Item {
        id: panels
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 32
        anchors.rightMargin: 32

        readonly property real gap: 24
        readonly property real leftWidth: (panels.width - panels.gap) * 5 / 11

        Rectangle {
            id: phonePanel
            objectName: "phonePanel"
            width: panels.leftWidth
            height: Math.min(phoneColumn.implicitHeight + 56, panels.height - 32)
            radius: Theme.radiusExtraLarge
            color: Theme.cardSurface
            border.width: 1
            border.color: Theme.outline
            clip: true

            ColumnLayout {
                id: phoneColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 28
                spacing: 14

                OrviaText {
                    Layout.fillWidth: true
                    heading: true
                    text: "Telefonla ekle"
                    color: Theme.primaryText
                    font.pixelSize: Theme.titleLarge.pixelSize
                    font.weight: 800
                    font.letterSpacing: -0.2
                }

                OrviaText {
                    Layout.fillWidth: true
                    text: "QR kodu telefonunun kamerasıyla okut, açılan sayfada anahtarı girip playlistini ekle. Bu ekran kendiliğinden güncellenir."
                    color: Theme.secondaryText
                    font.pixelSize: Theme.bodyRelaxed.pixelSize
                    lineHeight: 1.4
                    wrapMode: Text.Wrap
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    spacing: 20

                    QrCode {
                        objectName: "qrCode"
                        Layout.preferredWidth: 170
                        Layout.preferredHeight: 170
                        text: root.panelAddress
                        Accessible.role: Accessible.Graphic
                        Accessible.name: "QR kodu"
                        Accessible.description: root.panelAddress
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 4

                        OrviaText {
                            text: "CİHAZ ID"
                            color: Theme.mutedText
                            font.pixelSize: Theme.labelSmall.pixelSize
                            font.weight: 600
                            font.letterSpacing: 1.2
                        }

                        OrviaText {
                            objectName: "deviceCode"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 36
                            text: root.deviceCode.length > 0 ? root.deviceCode : "—"
                            color: Theme.primaryText
                            font.family: "monospace"
                            font.pixelSize: Theme.codeMedium.pixelSize
                            font.weight: 700
                            wrapMode: Text.NoWrap
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 10
                            verticalAlignment: Text.AlignVCenter
                        }

                        OrviaText {
                            Layout.topMargin: 12
                            text: "ANAHTAR"
                            color: Theme.mutedText
                            font.pixelSize: Theme.labelSmall.pixelSize
                            font.weight: 600
                            font.letterSpacing: 1.2
                        }

                        OrviaText {
                            objectName: "deviceKey"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 46
                            text: root.deviceKey.length > 0 ? root.deviceKey : "—"
                            color: Theme.accent
                            font.family: "monospace"
                            font.pixelSize: Theme.displaySmall.pixelSize
                            font.weight: 800
                            font.letterSpacing: 5
                            wrapMode: Text.NoWrap
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 10
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }

                OrviaText {
                    objectName: "webPanelShortAddress"
                    Layout.fillWidth: true
                    text: PlaylistActions.shortAddress(root.panelAddress)
                    color: Theme.mutedText
                    font.pixelSize: Theme.caption.pixelSize
                    elide: Text.ElideMiddle
                }
            }
        }

        Flickable {
            id: listPanel
            objectName: "wideListPanel"
            x: panels.leftWidth + panels.gap
            width: panels.width - x
            height: panels.height
            contentHeight: entries.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: OrviaScrollBar {}

            ColumnLayout {
                id: entries
                width: listPanel.width - 12
                spacing: 12

                Repeater {
                    model: AppState.playlists
                    delegate: PlaylistTile {
                        Layout.fillWidth: true
                        page: root.page
                    }
                }

                AddPlaylistForm {
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    onCloseRequested: {
                        if (root.page !== null)
                            Navigation.close(root.page);
                    }
                }

                OrviaText {
                    objectName: "contentNote"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: "Orvia yalnızca bir medya oynatıcıdır; içerik sağlamaz veya satmaz. Yalnızca erişim hakkına sahip olduğunuz içerikleri ekleyin."
                    color: Theme.mutedText
                    font.pixelSize: Theme.bodySmall.pixelSize
                    lineHeight: 1.35
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
