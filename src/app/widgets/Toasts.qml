pragma Singleton
import QtQuick

// showToast: a short transient message at the bottom of the window. A new
// message replaces the one still visible. The ToastHost of the application
// root shows them.
QtObject {
    id: root

    // Toasts confirm actions for 2 seconds; other transient messages pass their own time.
    readonly property int defaultDuration: 2000

    signal requested(string text, int durationMs)

    function show(text: string, durationMs: int) {
        root.requested(text, durationMs > 0 ? durationMs : root.defaultDuration);
    }
}
