#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvia {

class DisplayAwake;

// One holder of the process-wide DisplayAwake, for QML: it holds while
// active is true and lets go when active turns false or the element is
// destroyed. GUI thread only.
class KeepDisplayAwake : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)

public:
    explicit KeepDisplayAwake(QObject* parent = nullptr);
    ~KeepDisplayAwake() override;

    bool active() const { return m_active; }
    void setActive(bool active);

Q_SIGNALS:
    void activeChanged();

private:
    void letGo();

    bool m_active = false;
    // The instance held while active; it may go before this element when the
    // application object is destroyed first.
    QPointer<DisplayAwake> m_held;
};

} // namespace orvia
