pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvia

// One of each shared control, in the order the Tab key visits them.
Rectangle {
    id: root
    objectName: "gallery"

    readonly property bool expanded: OrviaBreakpoints.isExpanded(root.width)
    // The search field built and dropped by the tests, with or without a focus of the page's own.
    property Item editable: null

    function buildEditable(useOutsideFocus: bool) {
        root.editable = editableComponent.createObject(editableHost, {
            focusNode: useOutsideFocus ? outsideFocus : null
        });
    }

    function dropEditable() {
        root.editable.destroy();
        root.editable = null;
    }

    Component.onCompleted: root.buildEditable(true)

    width: 1280
    height: 800
    color: Theme.pageBackground

    TvFocusNode {
        id: outsideFocus
        objectName: "outsideFocus"
    }

    TopBar {
        id: topBar
        objectName: "topBar"
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Bileşenler"
        showBack: true

        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            toolTipText: "Yenile"
        }
    }

    Flow {
        id: content
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        spacing: 16

        FilledButton {
            objectName: "filledButton"
            text: "Kaydet"
            iconName: "check_circle"
        }

        FilledButton {
            objectName: "busyButton"
            text: "Bağlanıyor"
            busy: true
        }

        OutlinedButton {
            objectName: "outlinedButton"
            text: "Bağlantıyı test et"
            iconName: "network_check"
        }

        TextButton {
            objectName: "textButton"
            text: "Vazgeç"
        }

        TextButton {
            objectName: "destructiveButton"
            text: "Sil"
            destructive: true
        }

        IconButton {
            objectName: "iconButton"
            iconName: "edit"
            toolTipText: "Düzenle"
        }

        SegmentedButton {
            objectName: "segmented"
            width: 320
            model: ["Xtream Codes", "M3U URL"]
        }

        OrviaTextField {
            objectName: "serverField"
            width: 320
            labelText: "Sunucu adresi"
            placeholderText: "http://sunucu:8080"
            iconName: "network_check"
        }

        OrviaTextField {
            objectName: "errorField"
            width: 320
            labelText: "Kullanıcı adı"
            text: "deneme"
            errorText: "Kullanıcı adı gerekli"
        }

        ListRow {
            objectName: "listRow"
            width: 320
            title: "Tüm kanallar"
            subtitle: "1.204 kanal"
            leading: Component {
                LeadIcon {
                    iconName: "playlist_play"
                }
            }
        }

        ListRow {
            objectName: "selectedRow"
            width: 320
            title: "Favoriler"
            selected: true
            leading: Component {
                LeadIcon {
                    iconName: "lock"
                    color: Theme.accent
                }
            }
        }

        ListRow {
            objectName: "disabledRow"
            width: 320
            title: "Kapalı satır"
            enabled: false
        }

        FocusRing {
            id: ring
            objectName: "ring"
            radius: 10
            scale: 1.06

            ButtonBase {
                id: tile
                objectName: "ringTile"
                implicitWidth: 120
                implicitHeight: 80
                background: Rectangle {
                    radius: 10
                    color: Theme.cardSurface
                }
                contentItem: Text {
                    text: "Afiş"
                    color: Theme.primaryText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        Chip {
            objectName: "chip"
            text: "Spor"
        }

        Chip {
            objectName: "selectedChip"
            text: "Haber"
            selected: true
        }

        OrviaSwitch {
            objectName: "switch"
            text: "Yetişkin içerik"
        }

        OutlinedButton {
            id: menuButton
            objectName: "menuButton"
            text: "Menü"
            onClicked: itemMenu.popup(menuButton, 0, menuButton.height)
        }

        Item {
            id: editableHost
            objectName: "editableHost"
            width: 320
            height: 80
        }
    }

    Component {
        id: editableComponent

        OrviaTextField {
            objectName: "loadedField"
            width: 320
            labelText: "Ara"
            iconName: "refresh"
            placeholderText: "kategoride ara"
        }
    }

    Column {
        id: shelf
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 12

        Row {
            spacing: 12

            BrandMark {
                size: 32
            }

            Pill {
                anchors.verticalCenter: parent.verticalCenter
                text: "Aktif"
                background: Theme.accent
                textColor: Theme.inkOnAccent
            }

            Pill {
                anchors.verticalCenter: parent.verticalCenter
                text: "Süresi doldu"
                background: Theme.expiredBackground
                textColor: Theme.error
            }

            ProgressCircle {
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Divider {
            width: parent.width
        }

        SectionLabel {
            id: sectionLabel
            objectName: "sectionLabel"
            text: "Tüm kategoriler"
        }

        Row {
            spacing: 12

            Repeater {
                model: ["edit", "delete", "check_circle", "error", "network_check", "lock", "lock_open", "cloud_off",
                    "event_busy", "playlist_play", "refresh", "content_copy", "arrow_back", "add", "close"]

                delegate: Icon {
                    required property string modelData
                    objectName: "icon_" + modelData
                    name: modelData
                    size: 24
                    color: Theme.secondaryText
                }
            }
        }
    }

    ItemMenu {
        id: channelMenu
        objectName: "channelMenu"

        property int watched: 0
        property int removed: 0

        title: "Trt 1"
        subtitle: "TR · Ulusal"

        MenuAction {
            iconName: "play_arrow"
            label: "İzle"
            onSelected: channelMenu.watched += 1
        }
        MenuAction {
            iconName: "star"
            label: "Favorilere ekle"
            shown: false
        }
        MenuAction {
            iconName: "history_toggle_off"
            label: "Son izlenenlerden kaldır"
            destructive: true
            onSelected: channelMenu.removed += 1
        }
    }

    OrviaMenu {
        id: itemMenu
        objectName: "itemMenu"

        OrviaMenuItem {
            objectName: "favouriteEntry"
            text: "Favorilere ekle"
            iconName: "add"
        }

        OrviaMenuItem {
            objectName: "deleteEntry"
            text: "Sil"
            iconName: "delete"
            destructive: true
        }
    }

    BottomSheet {
        id: sheet
        objectName: "sheet"

        SectionLabel {
            text: "Kategoriler"
        }

        ListRow {
            width: sheet.availableWidth
            title: "Tüm filmler"
            leading: Component {
                LeadIcon {
                    iconName: "playlist_play"
                }
            }
        }
    }

    ConfirmDialog {
        id: confirmDialog
        objectName: "confirmDialog"
        title: "Playlist silinsin mi?"
        text: "Bu playlist bu cihazdan ve web panelinden kaldırılır."
        confirmText: "Sil"
        destructive: true
    }
}
