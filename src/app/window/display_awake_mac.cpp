// An IOKit power-management assertion that keeps the display from idling to
// sleep. Creating and releasing one is a short message to the power daemon;
// macOS releases the assertions of a process that ends.

#include "core/logging.h"
#include "window/display_awake_backend.h"

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/pwr_mgt/IOPMLib.h>

#include <optional>
#include <utility>

namespace orvia {

namespace {

class PowerAssertion final : public DisplayAwakeBackend {
public:
    explicit PowerAssertion(Granted granted)
        : m_granted(std::move(granted))
    {
    }

    ~PowerAssertion() override
    {
        if (m_assertion)
            IOPMAssertionRelease(*m_assertion);
    }

    void want(bool awake) override
    {
        if (awake == m_assertion.has_value())
            return;
        if (!awake) {
            IOPMAssertionRelease(*std::exchange(m_assertion, std::nullopt));
            m_granted(false);
            return;
        }
        const CFStringRef reason = displayAwakeReason().toCFString();
        IOPMAssertionID assertion = 0;
        const IOReturn result = IOPMAssertionCreateWithName(
            kIOPMAssertionTypePreventUserIdleDisplaySleep, kIOPMAssertionLevelOn, reason, &assertion);
        CFRelease(reason);
        if (result != kIOReturnSuccess) {
            qCWarning(lcPlatform) << "cannot keep the display awake during playback: IOKit error" << result;
            return;
        }
        m_assertion = assertion;
        m_granted(true);
    }

private:
    Granted m_granted;
    std::optional<IOPMAssertionID> m_assertion;
};

} // namespace

std::unique_ptr<DisplayAwakeBackend> makeDisplayAwakeBackend(DisplayAwakeBackend::Granted granted)
{
    return std::make_unique<PowerAssertion>(std::move(granted));
}

} // namespace orvia
