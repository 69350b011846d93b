/*
 * Starts the PIN coroutines of AppState and hands each task to startForQml() together with the
 * script function and a fallback error text. When the state is gone, a task that ends at once
 * takes its place, so both paths run alike.
 */
#include "state/pin_actions.h"

#include "state/app_state.h"
#include "state/qml_callback.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QQmlEngine>

#include <optional>

namespace orvia {

namespace {

QCoro::Task<bool> unmatched()
{
    co_return false;
}

QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

PinActions::PinActions(AppState* state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
}

PinActions* PinActions::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    // A QPointer, so that a later call builds a new instance if the application object has deleted
    // this one.
    static QPointer<PinActions> instance;
    if (!instance) {
        instance = new PinActions(AppState::create(qmlEngine, jsEngine), QCoreApplication::instance());
        // The application object is the parent; without this the QML engine would claim the
        // singleton and delete it too.
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    }
    return instance;
}

void PinActions::check(const QString& pin, const QJSValue& done)
{
    QCoro::Task<bool> task = m_state ? m_state->checkPin(pin) : unmatched();
    startForQml(this, std::move(task), done, QStringLiteral("PIN doğrulanamadı."));
}

void PinActions::set(const QString& pin, const QJSValue& done)
{
    const std::optional<QString> stored = pin.isEmpty() ? std::nullopt : std::optional<QString>(pin);
    QCoro::Task<> task = m_state ? m_state->setPin(stored) : nothing();
    startForQml(this, std::move(task), done, QStringLiteral("PIN kaydedilemedi."));
}

} // namespace orvia
