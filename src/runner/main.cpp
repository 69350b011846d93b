#include "app_main.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

int main(int argc, char** argv)
{
    // The video item renders through OpenGL; the scene graph must use it too,
    // and the choice has to be made before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return orvia::runApp(argc, argv);
}
