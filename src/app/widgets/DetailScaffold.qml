pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Orvia

// The layout the movie and series pages share: a transparent bar with only
// the back button over a vertically scrolling column, at most 900 points wide
// and centred. The column holds the header (the 2:3 poster, then the title,
// the facts and the quality badge, aligned at their bottom edges), the action
// buttons in a wrapping line, and the body elements in order. From a window
// 700 points wide the poster is 180 points wide and the title larger; below
// that 116 points.
Rectangle {
    id: root

    property string title
    property string posterUrl
    // The fact texts (a QStringList of the flows: qmllint of Qt 6.4 does not
    // take one for a list<string>).
    property var facts: []
    // No badge when empty.
    property string quality
    // The action buttons, in order.
    property alias actions: actionLine.data
    // The body elements, in order.
    default property alias body: bodyColumn.data

    readonly property bool wide: (root.Window.window ? root.Window.window.width : root.width) >= Theme.detailWideWidth
    readonly property real posterWidth: root.wide ? Theme.detailPosterWide : Theme.detailPosterNarrow

    signal backRequested

    // Scrolls the column so that a focused item inside it is in view, below the bar.
    function reveal(item: Item) {
        let inside = false;
        for (let parent = item; parent && !inside; parent = parent.parent)
            inside = parent === content;
        if (!inside)
            return;
        const top = item.mapToItem(content, 0, 0).y;
        const bottom = top + item.height;
        let y = scroller.contentY;
        if (top < y + bar.height)
            y = top - bar.height;
        else if (bottom > y + scroller.height)
            y = bottom - scroller.height + Theme.detailMargin;
        scroller.contentY = Math.max(0, Math.min(y, scroller.contentHeight - scroller.height));
    }

    color: Theme.pageBackground

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (item)
                root.reveal(item);
        }
    }

    Flickable {
        id: scroller
        objectName: "detailScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: OrviaScrollBar {}

        Column {
            id: content
            x: (scroller.width - content.width) / 2
            width: Math.min(Theme.detailMaxWidth, scroller.width)
            topPadding: bar.height
            leftPadding: Theme.detailMargin
            rightPadding: Theme.detailMargin
            bottomPadding: Theme.detailMargin * 2
            spacing: Theme.detailSectionGap

            readonly property real innerWidth: content.width - content.leftPadding - content.rightPadding

            Item {
                id: header
                objectName: "detailHeader"
                width: content.innerWidth
                height: Math.max(poster.height, headline.height)

                PosterImage {
                    id: poster
                    objectName: "detailPoster"
                    width: root.posterWidth
                    height: root.posterWidth * 1.5
                    y: header.height - poster.height
                    imageUrl: root.posterUrl
                    title: root.title
                    radius: Theme.posterRadius
                    titleSize: Theme.posterTitleSize
                }

                Column {
                    id: headline
                    x: poster.width + Theme.detailMargin
                    y: header.height - headline.height
                    width: header.width - headline.x
                    spacing: 8

                    OrviaText {
                        objectName: "detailTitle"
                        heading: true
                        width: headline.width
                        text: root.title
                        color: Theme.primaryText
                        font: root.wide ? Theme.detailTitleWide : Theme.detailTitleNarrow
                        wrapMode: Text.Wrap
                    }

                    Flow {
                        objectName: "detailFacts"
                        width: headline.width
                        spacing: 12

                        Repeater {
                            model: root.facts

                            OrviaText {
                                required property string modelData
                                text: modelData
                                color: Theme.secondaryText
                                font.pixelSize: Theme.bodyMedium.pixelSize
                            }
                        }

                        QualityBadge {
                            objectName: "detailQuality"
                            visible: root.quality.length > 0
                            text: root.quality
                            selected: false
                        }
                    }
                }
            }

            Flow {
                id: actionLine
                objectName: "detailActions"
                width: content.innerWidth
                spacing: 10
            }

            Column {
                id: bodyColumn
                objectName: "detailBody"
                width: content.innerWidth
                spacing: 16
            }
        }
    }

    // Transparent: the content scrolls under the back button.
    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64

        IconButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            toolTipText: "Geri"
            iconColor: Theme.primaryText
            onClicked: root.backRequested()
        }
    }
}
