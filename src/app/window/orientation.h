#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QWindow;

namespace orvia {

// An operation run before the window is destroyed, e.g. releasing a player.
using CloseHook = std::function<QCoro::Task<>()>;

// The hooks run when the window closes. Owners add theirs and remove them with
// the id they got back. GUI thread only.
class CloseHooks {
public:
    using Id = std::uint64_t;

    Id add(CloseHook hook);
    // False when id is not (or no longer) in the list.
    bool remove(Id id);
    // A copy, so that hooks may add or remove hooks while the copy runs.
    std::vector<CloseHook> snapshot() const;

private:
    std::vector<std::pair<Id, CloseHook>> m_hooks;
    Id m_nextId = 1;
};

// Takes over the close requests of one window: hides it at once, runs every
// beforeClose hook concurrently for at most hookLimit, then destroys the
// native window and emits closed(). A close request while closing is ignored.
// Lives on the GUI thread, as a child of its window.
class CloseGuard : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds hookLimit { 1500 };

    explicit CloseGuard(QWindow& window, CloseHooks& hooks);

    bool closing() const { return m_closing; }
    void onWindowClose();

Q_SIGNALS:
    // The hooks have finished (or run out of time) and the window is destroyed.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishClose();

    QPointer<QWindow> m_window;
    CloseHooks& m_hooks;
    bool m_closing = false;
};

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
    // Prepares and shows the application window, remembers it for
    // fullscreen() and normal() and installs its close guard (once per
    // window). The application quits when the guard has closed the window.
    static void initDesktop(QWindow& window);
    static void fullscreen();
    // Leaves full-screen mode; a window that is not full screen stays as it is.
    static void normal();
    // The window given to initDesktop, or null.
    static QWindow* window();
    // The hooks the close guard runs before the window goes.
    static CloseHooks& beforeClose();
};

} // namespace orvia
