#include "state/app_state.h"

#include "core/config.h"
#include "core/errors.h"
#include "services/logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

namespace orvia {

namespace {

QPointer<AppState> instance;

} // namespace

AppState::AppState(QObject* parent) : QObject(parent) { }

AppState* AppState::create(QQmlEngine*, QJSEngine*)
{
    if (!instance) {
        instance = new AppState(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
        QMetaObject::invokeMethod(instance, &AppState::boot, Qt::QueuedConnection);
    }
    return instance;
}

void AppState::boot()
{
    // The task runs on by itself; runBoot catches everything, so nothing
    // reaches the event loop.
    (void)runBoot();
}

QCoro::Task<> AppState::runBoot()
{
    try {
        setState(Phase::Booting, QString());
        observe();

        if (AppConfig::misconfigured()) {
            fail(QStringLiteral("Uygulama sunucu adresi olmadan derlenmiş."));
            co_return;
        }

        // Registration, synchronisation and the phase decision come with the
        // companion service client; until then a configured build waits here.
        qCWarning(lcBoot) << "boot: the companion service client is not built yet; staying in the booting phase";
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcBoot).noquote() << QStringLiteral("boot: ") + errorText(error);
        fail(friendlyError(error, QStringLiteral("Uygulama başlatılamadı. Tekrar dene.")));
    }
}

void AppState::observe()
{
    if (m_observing)
        return;
    m_observing = true;
    // The lifecycle observer and the 180-second heartbeat are installed here
    // once the quiet synchronisation exists.
}

void AppState::fail(const QString& message)
{
    setState(Phase::Fatal, message);
}

// Both fields change before either signal goes out, so an observer of one
// reads the other already updated.
void AppState::setState(Phase phase, const QString& fatalMessage)
{
    const bool phaseChanges = m_phase != phase;
    const bool messageChanges = m_fatalMessage != fatalMessage;
    m_phase = phase;
    m_fatalMessage = fatalMessage;
    if (messageChanges)
        Q_EMIT fatalMessageChanged();
    if (phaseChanges)
        Q_EMIT phaseChanged();
}

} // namespace orvia
