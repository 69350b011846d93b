#pragma once

#include <QObject>

namespace orvia {

// Where the application's lifecycle state comes from: the platform's (the
// QGuiApplication's state) or one that a test drives with setState(). GUI
// thread only.
class ApplicationLifecycle : public QObject {
    Q_OBJECT

public:
    explicit ApplicationLifecycle(
        Qt::ApplicationState initial = Qt::ApplicationActive, QObject* parent = nullptr);

    // The process-wide source that follows the QGuiApplication. Without one
    // (a program with only a QCoreApplication) its state never changes.
    static ApplicationLifecycle* platform();

    Qt::ApplicationState state() const { return m_state; }
    // Emits stateChanged when the state differs from the current one.
    void setState(Qt::ApplicationState state);

Q_SIGNALS:
    void stateChanged(Qt::ApplicationState state);

private:
    Qt::ApplicationState m_state;
};

} // namespace orvia
