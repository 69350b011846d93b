#pragma once

#include <QSize>

class QWindow;

namespace orvia {

// Process-wide operations around the one application window. The window
// system calls complete at once in Qt, so these are plain calls rather than
// coroutines. GUI thread only.
class AppOrientation {
public:
    static constexpr QSize initialSize { 1280, 800 };
    static constexpr QSize minimumSize { 900, 600 };

    // True when the application runs on a television; fixed on its first
    // read. Always false on the desktop.
    static bool isTv();
    // Fixes isTv before the first screen is built.
    static void detect();
    // Prepares and shows the application window and remembers it for
    // fullscreen() and normal().
    static void initDesktop(QWindow& window);
    static void fullscreen();
    // Leaves full-screen mode; a window that is not full screen stays as it is.
    static void normal();
    // The window given to initDesktop, or null.
    static QWindow* window();
};

} // namespace orvia
