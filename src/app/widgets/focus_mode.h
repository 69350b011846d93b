#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QCoreApplication;
class QJSEngine;
class QQmlEngine;

namespace orvia {

// The focus highlight mode: keyboard while the last input came from keys,
// pointer after a mouse press, a touch or a wheel turn. Focus rings and the
// focus borders of buttons show only in keyboard mode. The mode follows the
// input of the whole application through an event filter on the application
// object; call from the user-interface thread only.
class FocusMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool keyboard READ keyboard WRITE setKeyboard NOTIFY keyboardChanged FINAL)

public:
    // Filters the events of app; the instance handed to QML is made by create().
    explicit FocusMode(QCoreApplication* app);
    ~FocusMode() override;

    // The process-wide instance, created on the first request.
    static FocusMode* instance();
    static FocusMode* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool keyboard() const { return m_keyboard; }
    void setKeyboard(bool keyboard);

Q_SIGNALS:
    void keyboardChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QCoreApplication> m_app;
    bool m_keyboard = false;
};

} // namespace orvia
