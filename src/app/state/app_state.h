#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class QQmlEngine;
class QJSEngine;

namespace orvia {

// The one central state object: device identity, synchronisation with the
// companion service and the application phase. Screens read its properties
// and call its invokables; they never change its fields. GUI thread only.
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged FINAL)
    // Message of the error page; empty when there is none.
    Q_PROPERTY(QString fatalMessage READ fatalMessage NOTIFY fatalMessageChanged FINAL)

public:
    // The phases booting, needsPlaylist, ready and fatal, in this order. QML
    // enum values begin with a capital: AppState.Booting and so on.
    enum class Phase { Booting, NeedsPlaylist, Ready, Fatal };
    Q_ENUM(Phase)

    // No default argument: Qt 6.4 builds a default-constructible singleton
    // itself and never calls create().
    explicit AppState(QObject* parent);

    // The process-wide instance handed to QML, created on the first request
    // and kept by C++ (it is a child of the application object, so it goes
    // after the QML engine). Its boot starts from the event loop right after
    // creation, so the engine finishes creating the singleton and the gate
    // builds its booting screen before anything changes.
    static AppState* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    Phase phase() const { return m_phase; }
    const QString& fatalMessage() const { return m_fatalMessage; }

    // Full start-up, also the retry of the error page. Starts the boot and
    // returns at once; the phase shows how it goes.
    Q_INVOKABLE void boot();
    // The same boot, for C++ callers that wait for its end. Never throws.
    QCoro::Task<> runBoot();

Q_SIGNALS:
    void phaseChanged();
    void fatalMessageChanged();

private:
    void observe();
    void fail(const QString& message);
    void setState(Phase phase, const QString& fatalMessage);

    Phase m_phase = Phase::Booting;
    QString m_fatalMessage;
    bool m_observing = false;
};

} // namespace orvia
