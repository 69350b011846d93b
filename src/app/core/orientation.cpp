#include "core/orientation.h"

#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWindow>

namespace orvia {

namespace {

QPointer<QWindow> appWindow;

bool detectTv()
{
    return false;
}

} // namespace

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

    // The close guard goes here: it takes over the window's close requests so
    // that the beforeClose hooks release the players before the window goes.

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

} // namespace orvia
