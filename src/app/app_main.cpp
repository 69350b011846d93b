#include "app_main.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

#include <clocale>

namespace orvia {

int runApp(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // libmpv refuses to start under a locale whose decimal point is not '.'.
    std::setlocale(LC_NUMERIC, "C");
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Orvia/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}

} // namespace orvia
