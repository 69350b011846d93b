#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvia {

class AppState;

// The parental PIN operations of the application state for QML, whose
// coroutines screens cannot call themselves. Each reports its end to a script
// function; GUI thread only.
class PinActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // No default argument: Qt 6.4 builds a default-constructible singleton
    // itself and never calls create().
    explicit PinActions(AppState* state, QObject* parent = nullptr);

    // Over the process-wide application state.
    static PinActions* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // done(error, matched): matched is true exactly when a PIN is stored and
    // it is this one; error is "" unless the check itself failed.
    Q_INVOKABLE void check(const QString& pin, const QJSValue& done);
    // Stores pin, or removes the stored PIN when pin is empty; done(error).
    Q_INVOKABLE void set(const QString& pin, const QJSValue& done);

private:
    QPointer<AppState> m_state;
};

} // namespace orvia
