#include "window/orientation.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <memory>

namespace orvia {

namespace {

QPointer<QWindow> appWindow;
QPointer<CloseGuard> appGuard;

bool detectTv()
{
    return false;
}

// Counts the hooks of one close still running; the close goes on when the
// last has finished or the time limit has passed, whichever comes first.
// Shared with the hook runs, which may finish after the close went on.
class PendingHooks {
public:
    PendingHooks(int count, std::function<void()> onDone)
        : m_remaining(count)
        , m_onDone(std::move(onDone))
    {
    }

    void finishOne()
    {
        if (--m_remaining == 0)
            end();
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        std::exchange(m_onDone, {})();
    }

private:
    int m_remaining;
    bool m_ended = false;
    std::function<void()> m_onDone;
};

// A failing hook counts as finished: nothing may escape into the event loop.
QCoro::Task<> runHook(CloseHook hook, std::shared_ptr<PendingHooks> pending)
{
    try {
        if (hook)
            co_await hook();
    } catch (const std::exception& error) {
        qCWarning(lcBoot) << "a close hook failed:" << error.what();
    } catch (...) {
        qCWarning(lcBoot) << "a close hook failed";
    }
    pending->finishOne();
}

// Window managers honour the minimum size in the size hints, but a program's
// own resize and a session without a window manager do not: such a resize
// is undone here.
class MinimumSizeKeeper : public QObject {
public:
    explicit MinimumSizeKeeper(QWindow& window)
        : QObject(&window)
        , m_window(&window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize) {
            // Queued: resizing from inside a resize event re-enters the platform window.
            QMetaObject::invokeMethod(this, &MinimumSizeKeeper::enforce, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void enforce()
    {
        if (!m_window)
            return;
        const QSize size = m_window->size();
        const QSize bounded = size.expandedTo(m_window->minimumSize());
        if (bounded != size)
            m_window->resize(bounded);
    }

    QPointer<QWindow> m_window;
};

} // namespace

CloseHooks::Id CloseHooks::add(CloseHook hook)
{
    const Id id = m_nextId++;
    m_hooks.emplace_back(id, std::move(hook));
    return id;
}

bool CloseHooks::remove(Id id)
{
    const auto found
        = std::find_if(m_hooks.begin(), m_hooks.end(), [id](const auto& entry) { return entry.first == id; });
    if (found == m_hooks.end())
        return false;
    m_hooks.erase(found);
    return true;
}

std::vector<CloseHook> CloseHooks::snapshot() const
{
    std::vector<CloseHook> copy;
    copy.reserve(m_hooks.size());
    for (const auto& entry : m_hooks)
        copy.push_back(entry.second);
    return copy;
}

CloseGuard::CloseGuard(QWindow& window, CloseHooks& hooks)
    : QObject(&window)
    , m_window(&window)
    , m_hooks(hooks)
{
    window.installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // An ignored close event leaves the window in place; the guard destroys
    // it itself once the hooks are done.
    event->ignore();
    onWindowClose();
    return true;
}

void CloseGuard::onWindowClose()
{
    if (m_closing)
        return;
    m_closing = true;
    if (m_window)
        m_window->hide();

    const std::vector<CloseHook> hooks = m_hooks.snapshot();
    // One count more than there are hooks, released after all have started,
    // so that hooks finishing at once cannot end the wait early.
    auto pending = std::make_shared<PendingHooks>(int(hooks.size()) + 1, [guard = QPointer(this)] {
        if (guard)
            guard->finishClose();
    });
    QTimer::singleShot(hookLimit, this, [pending] { pending->end(); });
    for (const CloseHook& hook : hooks)
        runHook(hook, pending);
    pending->finishOne();
}

void CloseGuard::finishClose()
{
    if (m_window)
        m_window->destroy();
    Q_EMIT closed();
}

bool AppOrientation::isTv()
{
    static const bool tv = detectTv();
    return tv;
}

void AppOrientation::detect()
{
    (void)isTv();
}

void AppOrientation::initDesktop(QWindow& window)
{
    appWindow = &window;

    // A window restored by the platform in another state starts plain.
    window.setWindowStates(Qt::WindowNoState);

    QRect geometry(QPoint(), initialSize);
    if (const QScreen* screen = window.screen())
        geometry.moveCenter(screen->availableGeometry().center());
    window.setMinimumSize(minimumSize);
    window.setGeometry(geometry);
    window.setTitle(QStringLiteral("Orvia"));

    if (!appGuard || appGuard->parent() != &window) {
        new MinimumSizeKeeper(window);
        appGuard = new CloseGuard(window, beforeClose());
        // The window is only hidden and destroyed, so quitOnLastWindowClosed
        // does not fire on its own.
        QObject::connect(appGuard, &CloseGuard::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

    window.show();
    window.requestActivate();
}

void AppOrientation::fullscreen()
{
    if (appWindow)
        appWindow->showFullScreen();
}

void AppOrientation::normal()
{
    if (appWindow && appWindow->windowStates().testFlag(Qt::WindowFullScreen))
        appWindow->setWindowStates(appWindow->windowStates() & ~Qt::WindowFullScreen);
}

QWindow* AppOrientation::window()
{
    return appWindow;
}

CloseHooks& AppOrientation::beforeClose()
{
    static CloseHooks hooks;
    return hooks;
}

} // namespace orvia
