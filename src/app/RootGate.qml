// No ComponentBehavior pragma here: Qt 6.4's Loader refuses to create bound
// components ("outside its creation context"), and these reach nothing but
// the singletons.
import QtQuick
import Orvia

// The bottom screen of the navigation stack: the screen of the current phase.
// It has no state of its own; screens pushed above it stay when the phase changes.
FocusScope {
    id: root
    objectName: "rootGate"

    Loader {
        id: screen
        objectName: "gateScreen"
        anchors.fill: parent
        focus: true
        sourceComponent: {
            switch (AppState.phase) {
            case AppState.Fatal:
                return fatalPage;
            case AppState.NeedsPlaylist:
                return playlistsPage;
            case AppState.Ready:
                return homePage;
            default:
                return splashPage;
            }
        }
    }

    Component {
        id: splashPage
        SplashScreen {}
    }

    Component {
        id: fatalPage
        FatalScreen {
            message: AppState.fatalMessage
            onRetryRequested: AppState.boot()
        }
    }

    Component {
        id: playlistsPage
        PlaylistsScreen {
            firstRun: true
        }
    }

    // The first screen until the home shell with its tabs arrives.
    Component {
        id: homePage
        LiveScreen {}
    }
}
