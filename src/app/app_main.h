#pragma once

class QQuickView;

namespace orvia {

// App's entry point, run by the host program once its platform pieces are set
// up. Returns the process exit code.
int runApp(int argc, char** argv);

// Application-wide settings that follow the creation of the application object:
// the C numeric locale libmpv needs, the en-US locale of the interface toolkit
// and the application name.
void prepareApplication();

// The start sequence after the toolkit is up: the media layer, the TV flag, the
// window (sized, titled, centred, shown and focused) and the QML root OrviaApp
// in it. Returns false when the user interface could not be started.
bool startUserInterface(QQuickView& view);

} // namespace orvia
