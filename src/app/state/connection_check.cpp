/*
 * Runs a connection test as a detached coroutine and publishes its outcome. run() marks the object
 * busy and clears the old error; test() stores the result, drops the busy flag and emits
 * finished() last.
 */
#include "state/connection_check.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/detached.h"
#include "state/app_state.h"

namespace orvia {

using namespace Qt::StringLiterals;

ConnectionCheck::ConnectionCheck(QObject* parent)
    : QObject(parent)
{
}

void ConnectionCheck::setState(AppState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void ConnectionCheck::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void ConnectionCheck::setErrorText(const QString& text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void ConnectionCheck::run()
{
    if (m_busy || !m_state)
        return;
    setBusy(true);
    // Only the error is cleared; the previous result stays readable while the new test runs.
    setErrorText({});
    startDetached(this, test(), lcPlaylist, u"Connection test"_s);
}

QCoro::Task<> ConnectionCheck::test()
{
    const QPointer<ConnectionCheck> self(this);
    const QPointer<AppState> state = m_state;
    ConnectionResult result;
    QString failure;
    try {
        if (state)
            result = co_await state->testConnection();
        else
            result.message = u"Seçili liste yok"_s;
    } catch (...) {
        failure = friendlyError(std::current_exception(), u"Sağlayıcıya ulaşılamadı"_s);
        result = ConnectionResult { .ok = false, .ms = std::nullopt, .message = failure };
    }
    // The object may have been destroyed during the await, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    m_resultAt = QDateTime::currentDateTime();
    m_result = summarizeConnection(result, m_resultAt.toMSecsSinceEpoch());
    setErrorText(failure);
    setBusy(false);
    Q_EMIT finished();
}

} // namespace orvia
