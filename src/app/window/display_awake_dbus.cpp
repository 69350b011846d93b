// The desktop's screen saver on the session bus (org.freedesktop.ScreenSaver):
// Inhibit answers a cookie that UnInhibit hands back. The service drops the
// inhibitions of a client that leaves the bus, so a crash never leaves the
// display awake for good.

#include "core/logging.h"
#include "window/display_awake_backend.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace orvia {

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// Many desktops serve both paths; some only the older one.
const std::array<QString, 2> screenSaverPaths {
    QStringLiteral("/org/freedesktop/ScreenSaver"),
    QStringLiteral("/ScreenSaver"),
};

QDBusMessage screenSaverCall(std::size_t path, const QString& method)
{
    return QDBusMessage::createMethodCall(
        screenSaverService, screenSaverPaths.at(path), screenSaverInterface, method);
}

// Holds at most one inhibition of the screen saver. A release that comes while
// Inhibit is still unanswered is remembered in m_wanted and settled when the
// cookie arrives; a new hold in that window reuses the same call, so a burst
// of holds and releases ends with at most one inhibition.
class ScreenSaverInhibitor final : public DisplayAwakeBackend {
public:
    explicit ScreenSaverInhibitor(Granted granted)
        : m_granted(std::move(granted))
    {
    }

    ~ScreenSaverInhibitor() override
    {
        // An Inhibit still unanswered here is dropped by the service when the
        // process leaves the bus.
        if (m_cookie)
            unInhibit(*m_cookie);
    }

    void want(bool awake) override
    {
        if (std::exchange(m_wanted, awake) == awake)
            return;
        if (awake) {
            if (!m_asking && !m_cookie)
                inhibit(m_path, 0);
            return;
        }
        if (auto cookie = std::exchange(m_cookie, std::nullopt)) {
            unInhibit(*cookie);
            m_granted(false);
        }
    }

private:
    struct Cookie {
        std::size_t path = 0;
        uint value = 0;
    };

    void inhibit(std::size_t path, int attempt)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            warnOnce(QStringLiteral("no D-Bus session bus"));
            return;
        }
        QDBusMessage call = screenSaverCall(path, QStringLiteral("Inhibit"));
        call << displayAwakeApplication() << displayAwakeReason();
        m_asking = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &m_context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context,
            [this, path, attempt](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                inhibitAnswered(QDBusPendingReply<uint>(*answered), path, attempt);
            });
    }

    void inhibitAnswered(const QDBusPendingReply<uint>& reply, std::size_t path, int attempt)
    {
        m_asking = false;
        if (reply.isError()) {
            const QDBusError error = reply.error();
            // A missing service has no other path; a missing object may.
            const bool tryOtherPath = error.type() != QDBusError::ServiceUnknown
                && attempt + 1 < static_cast<int>(screenSaverPaths.size());
            if (m_wanted && tryOtherPath) {
                inhibit((path + 1) % screenSaverPaths.size(), attempt + 1);
                return;
            }
            warnOnce(error.name() + QStringLiteral(": ") + error.message());
            return;
        }
        m_path = path;
        const Cookie cookie { path, reply.value() };
        if (!m_wanted) {
            unInhibit(cookie);
            return;
        }
        m_cookie = cookie;
        m_granted(true);
    }

    void unInhibit(const Cookie& cookie)
    {
        QDBusMessage call = screenSaverCall(cookie.path, QStringLiteral("UnInhibit"));
        call << cookie.value;
        auto* watcher
            = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), &m_context);
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, &m_context, [](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (answered->isError())
                    qCWarning(lcPlatform) << "the screen saver refused to let the display sleep again:"
                                          << answered->error().name() << answered->error().message();
            });
    }

    // Without a screen saver every video start would fail the same way: the
    // first failure is logged, later ones are not, and each hold tries again
    // in case the service has come up since.
    void warnOnce(const QString& why)
    {
        if (std::exchange(m_warned, true))
            return;
        qCWarning(lcPlatform).noquote() << "cannot keep the display awake during playback:" << why;
    }

    Granted m_granted;
    // Receives the answers; those that come after the backend is gone go nowhere.
    QObject m_context;
    bool m_wanted = false;
    bool m_asking = false;
    // The path that answered last, asked first next time.
    std::size_t m_path = 0;
    std::optional<Cookie> m_cookie;
    bool m_warned = false;
};

} // namespace

std::unique_ptr<DisplayAwakeBackend> makeDisplayAwakeBackend(DisplayAwakeBackend::Granted granted)
{
    return std::make_unique<ScreenSaverInhibitor>(std::move(granted));
}

} // namespace orvia
