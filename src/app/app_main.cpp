#include "app_main.h"

#include "core/logging.h"
#include "state/playback.h"
#include "widgets/logo_image_provider.h"
#include "widgets/poster_image_provider.h"
#include "window/orientation.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

#include <clocale>

namespace orvia {

void prepareApplication()
{
    // mpv_create() refuses a locale whose decimal point is not '.', and the
    // users of this application run a Turkish one.
    std::setlocale(LC_NUMERIC, "C");
    // The texts are Turkish literals; the toolkit's own formats stay en-US.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QGuiApplication::setApplicationName(QStringLiteral("Orvia"));
}

bool startUserInterface(QQuickView& view)
{
    // Fixes the TV flag before any screen consults it.
    AppOrientation::detect();
    AppOrientation::initDesktop(view);
    AppOrientation::normal();

    // Files in the module's subfolders import the module by name.
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // The live player is made first and lives until the window closes.
    // libmpv hands the demuxers' own (ffmpeg) messages to its first instance
    // and, once that instance is gone, prints them to stderr unfiltered,
    // stream addresses with their credentials included; VOD players come and
    // go after it.
    Playback::create(view.engine(), view.engine());
    LogoImageProvider::install(*view.engine());
    PosterImageProvider::install(*view.engine());
    view.setSource(QUrl(QStringLiteral("qrc:/Orvia/Main.qml")));
    if (view.status() != QQuickView::Ready) {
        // The engine has already printed the QML errors themselves.
        qCCritical(lcBoot) << "the user interface could not be loaded";
        return false;
    }
    return true;
}

int runApp(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    prepareApplication();
    QQuickView view;
    if (!startUserInterface(view))
        return 1;
    return QGuiApplication::exec();
}

} // namespace orvia
