#pragma once

#include "state/connection_test.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;

// The connection test of the active playlist as the test row runs it: one
// test at a time, its last result as a summary with the time it arrived.
// GUI thread only; a test still running when the object goes ends unheard.
class ConnectionCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    // Set when the test itself broke down (the result then says so, too).
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)
    // False until the first test ended.
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY finished FINAL)
    Q_PROPERTY(orvia::ConnectionSummary result READ result NOTIFY finished FINAL)
    // The result's tone, for bindings: Qt 6.4's compiled bindings fail on an
    // enum read from a value type.
    Q_PROPERTY(orvia::ConnectionTone::Tone tone READ tone NOTIFY finished FINAL)
    Q_PROPERTY(QDateTime resultAt READ resultAt NOTIFY finished FINAL)

public:
    explicit ConnectionCheck(QObject* parent = nullptr);

    AppState* state() const { return m_state; }
    void setState(AppState* state);
    bool busy() const { return m_busy; }
    const QString& errorText() const { return m_errorText; }
    bool hasResult() const { return m_resultAt.isValid(); }
    const ConnectionSummary& result() const { return m_result; }
    const QDateTime& resultAt() const { return m_resultAt; }
    ConnectionTone::Tone tone() const { return m_result.tone; }

    // Starts a test unless one is running.
    Q_INVOKABLE void run();

Q_SIGNALS:
    void stateChanged();
    void busyChanged();
    void errorTextChanged();
    // A test ended; the result is in place.
    void finished();

private:
    QCoro::Task<> test();
    void setBusy(bool busy);
    void setErrorText(const QString& text);

    QPointer<AppState> m_state;
    bool m_busy = false;
    QString m_errorText;
    ConnectionSummary m_result;
    QDateTime m_resultAt;
};

} // namespace orvia
