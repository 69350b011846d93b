// Platforms without a backend: holders work as everywhere, the display keeps
// its own timers.

#include "window/display_awake_backend.h"

namespace orvia {

namespace {

class NoDisplayAwake final : public DisplayAwakeBackend {
public:
    void want(bool /*awake*/) override { }
};

} // namespace

std::unique_ptr<DisplayAwakeBackend> makeDisplayAwakeBackend(DisplayAwakeBackend::Granted /*granted*/)
{
    return std::make_unique<NoDisplayAwake>();
}

} // namespace orvia
