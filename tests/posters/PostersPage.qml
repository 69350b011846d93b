pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Poster cards in fixed states side by side, a home row over a model the
// test sets, and a slot for posters made while the test runs. Counts the
// activations and keeps the last secondary call.
Rectangle {
    id: page
    objectName: "postersPage"

    property int activations: 0
    property string lastActivated
    property int secondaryCalls: 0
    property bool lastHadPosition: false
    property point lastPosition
    property string rowActivatedId
    property int rowActivatedKind: -1
    // Set by the test before the cards' addresses.
    property string goodUrl
    property string jpegUrl
    property string errorUrl
    property string slowUrl
    property string pageUrl
    property PosterListModel rowModel

    color: Theme.pageBackground
    width: 1240
    height: 720

    component TestCard: PosterCard {
        width: 150
        onActivated: {
            page.activations++;
            page.lastActivated = objectName;
        }
        onSecondaryActivated: (hasPosition, position) => {
            page.secondaryCalls++;
            page.lastHadPosition = hasPosition;
            page.lastPosition = position;
        }
    }

    // A PosterImage made now, for an address that may be cached already.
    function makePoster(url) {
        return posterFactory.createObject(slot, { imageUrl: url, title: "Sonradan" });
    }

    // An Image reading the poster cache from the pixmap reader's thread.
    function makeCacheReader(url) {
        return cacheReaderFactory.createObject(slot, { source: PosterStyle.cachedSource(url) });
    }

    Component {
        id: cacheReaderFactory
        Image {
            asynchronous: true
        }
    }

    Component {
        id: posterFactory
        PosterImage {
            width: 120
            height: 180
        }
    }

    Row {
        id: cards
        x: 16
        y: 24
        spacing: 16

        TestCard {
            objectName: "plainCard"
            title: "Kurtlar Vadisi"
            subtitle: "2007"
        }
        TestCard {
            objectName: "pictureCard"
            imageUrl: page.goodUrl
            title: "Resimli Film"
            subtitle: "2021"
            favorite: true
        }
        TestCard {
            objectName: "progressCard"
            title: "Ölümlü Dünya"
            subtitle: "2018"
            progress: 0.5
            secondaryEnabled: true
        }
        TestCard {
            objectName: "zeroProgressCard"
            title: "Dune: Çöl Gezegeni"
            subtitle: "2021 · Dizi"
            progress: 0
        }
        TestCard {
            objectName: "errorCard"
            imageUrl: page.errorUrl
            title: "Gece Yarısı"
            subtitle: "Dizi"
            favorite: true
        }
        TestCard {
            objectName: "slowCard"
            imageUrl: page.slowUrl
            title: "Kanal D Filmi Uzun Bir Başlık Dört Satırı Aşacak Kadar Uzun Olan Bu Başlık"
        }
        TestCard {
            objectName: "pageCard"
            imageUrl: page.pageUrl
            title: "A"
        }
    }

    PosterRow {
        id: row
        objectName: "homeRow"
        x: 0
        y: 340
        width: page.width
        model: page.rowModel
        onActivated: (itemId, kind) => {
            page.rowActivatedId = itemId;
            page.rowActivatedKind = kind;
        }
    }

    Row {
        id: slot
        objectName: "posterSlot"
        x: 16
        y: 580
        spacing: 8

        PosterImage {
            objectName: "jpegPoster"
            width: 60
            height: 90
            imageUrl: page.jpegUrl
            title: "JPEG"
        }
    }
}
