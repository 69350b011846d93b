import QtQuick
import Orvia

// The series page with its player launches recorded instead of played.
SeriesDetailScreen {
    launcher: recorder

    RecordingLauncher {
        id: recorder
    }
}
