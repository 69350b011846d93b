#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace orvia {

// The platform's way of keeping the display awake, one per build: the
// desktop's screen saver over D-Bus on Linux, a power-management assertion on
// macOS, nothing elsewhere. DisplayAwake calls want(true) when its first
// holder arrives and want(false) when the last one leaves; the backend
// reports through the Granted callback whenever the platform starts or stops
// keeping the display awake. Neither call may block. GUI thread only.
class DisplayAwakeBackend {
public:
    using Granted = std::function<void(bool granted)>;

    virtual ~DisplayAwakeBackend() = default;
    virtual void want(bool awake) = 0;
};

// Defined by the one backend source compiled for the platform.
std::unique_ptr<DisplayAwakeBackend> makeDisplayAwakeBackend(DisplayAwakeBackend::Granted granted);

// Who asks the platform, and why: desktops show both in their power settings.
inline QString displayAwakeApplication()
{
    return QStringLiteral("Orvia");
}

inline QString displayAwakeReason()
{
    return QStringLiteral("Video oynatılıyor");
}

} // namespace orvia
