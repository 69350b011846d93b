#pragma once

#include <QObject>

#include <memory>

namespace orvia {

class DisplayAwakeBackend;

// Keeps the display from dimming and sleeping while at least one holder wants
// it: several video views may hold at once, and the last release lets go.
// The platform is asked asynchronously, so hold() and release() return at
// once; granted() says whether the platform has confirmed. Where the platform
// cannot do it (no session bus, no screen saver service) a warning is logged
// once and holders carry on unaffected. GUI thread only.
class DisplayAwake : public QObject {
    Q_OBJECT

public:
    explicit DisplayAwake(QObject* parent = nullptr);
    ~DisplayAwake() override;

    // The process-wide instance, created on first use as a child of the
    // application object and destroyed with it.
    static DisplayAwake& instance();

    void hold();
    // Balances one hold(); a release without a hold is ignored.
    void release();

    int holders() const { return m_holders; }
    bool granted() const { return m_granted; }

Q_SIGNALS:
    void grantedChanged(bool granted);

private:
    void setGranted(bool granted);

    std::unique_ptr<DisplayAwakeBackend> m_backend;
    int m_holders = 0;
    bool m_granted = false;
};

} // namespace orvia
