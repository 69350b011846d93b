#pragma once

namespace orvia {

// App's entry point, run by the host program once its platform pieces are set up.
int runApp(int argc, char** argv);

} // namespace orvia
