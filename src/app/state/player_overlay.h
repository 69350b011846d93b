#pragma once

#include "state/clock.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

Q_MOC_INCLUDE("state/app_state.h")
Q_MOC_INCLUDE("state/playback.h")

namespace orvia {

class AppState;
class Playback;

// The flow of the full-screen live player: the overlay that hides itself 4
// seconds after the last reason to show it, zapping (which records the
// channel as watched and shows the overlay again), the swipe and key rules,
// and full screen while the screen is entered. The screen binds to
// overlayVisible and calls the operations; what only the screen can do
// (close itself, open the tracks sheet) it is asked for by signal.
// GUI thread only.
class PlayerOverlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        orvia::Playback* playback READ playback WRITE setPlayback NOTIFY playbackChanged REQUIRED FINAL)
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY overlayVisibleChanged FINAL)

public:
    static constexpr std::chrono::milliseconds HideDelay { 4000 };
    // A vertical swipe zaps only when it is longer than this, in logical pixels.
    static constexpr double SwipeDistance = 60;

    // On Clock::forFlows().
    explicit PlayerOverlay(QObject* parent = nullptr);
    PlayerOverlay(std::shared_ptr<Clock> clock, QObject* parent);
    // Leaves full screen when the screen went without leave().
    ~PlayerOverlay() override;

    Playback* playback() const { return m_playback; }
    void setPlayback(Playback* playback);
    AppState* state() const { return m_state; }
    void setState(AppState* state);
    bool overlayVisible() const { return m_overlayVisible; }

    // The screen opened (or came back on top): full screen, overlay shown
    // for HideDelay.
    Q_INVOKABLE void enter();
    // The screen closes: no timer left, full screen left. Safe to call twice.
    Q_INVOKABLE void leave();
    // Hides the overlay HideDelay from now, whatever was scheduled before.
    Q_INVOKABLE void scheduleHide();
    Q_INVOKABLE void toggle();
    // Shows the overlay and schedules its hiding.
    Q_INVOKABLE void reveal();
    // The next (+1) or previous (-1) channel. Without a zapping list or a
    // current channel nothing changes, the overlay neither.
    Q_INVOKABLE void step(int delta);
    // Retries a failed channel, otherwise toggles the overlay.
    Q_INVOKABLE void activate();
    // A vertical swipe ended after dragDelta pixels (downwards positive): up
    // zaps forward, down backward, when longer than SwipeDistance.
    Q_INVOKABLE void endSwipe(double dragDelta);
    // The tracks sheet opens (asked for with tracksRequested()): the overlay
    // stays as it is until endTracks() schedules its hiding again.
    Q_INVOKABLE void beginTracks();
    Q_INVOKABLE void endTracks();
    // A key-down or key-repeat event (Qt::Key); false when it is not the
    // player's and should pass on.
    Q_INVOKABLE bool handleKey(int key, bool isAutoRepeat);

Q_SIGNALS:
    void playbackChanged();
    void stateChanged();
    void overlayVisibleChanged();
    // Escape: the screen should close.
    void closeRequested();
    // The screen should open the tracks sheet and call endTracks() when it closes.
    void tracksRequested();

private:
    void setOverlayVisible(bool visible);

    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<ClockTimer> m_hideTimer;
    QPointer<Playback> m_playback;
    QPointer<AppState> m_state;
    bool m_overlayVisible = true;
    bool m_entered = false;
};

} // namespace orvia
