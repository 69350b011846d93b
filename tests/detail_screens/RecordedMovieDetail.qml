import QtQuick
import Orvia

// The movie page with its player launches recorded instead of played.
MovieDetailScreen {
    launcher: recorder

    RecordingLauncher {
        id: recorder
    }
}
