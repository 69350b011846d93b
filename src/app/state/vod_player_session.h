#pragma once

#include "services/watch_progress.h"
#include "state/change_notifier.h"
#include "state/clock.h"
#include "state/vod_item_request.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("services/mpv_player.h")
Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;
class MpvPlayer;
class VodProgressPort;

// The flow of one VOD player screen: its own player, the list of items it
// plays one after the other, resuming at a start position, saving watch
// progress while playing (about every 10 seconds, and only once playback has
// arrived at the requested start), the overlay that hides itself, seeking,
// the countdown to the next item, and the one Turkish message shown when a
// stream fails with no picture 4 seconds after a report. The screen makes one
// per opening, sets items, start and state, calls begin() and, when it goes,
// close(). Positions and durations are in seconds, slider values in
// milliseconds. GUI thread only.
class VodPlayerSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<orvia::VodItemRequest> items READ items WRITE setItems NOTIFY itemsChanged FINAL)
    // Where the first item starts, in seconds.
    Q_PROPERTY(double start READ start WRITE setStart NOTIFY startChanged FINAL)
    // Track languages and the list account's state; none reads as "auto"
    // and not expired.
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged FINAL)
    Q_PROPERTY(orvia::MpvPlayer* player READ player CONSTANT FINAL)
    Q_PROPERTY(int index READ index NOTIFY indexChanged FINAL)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY indexChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY indexChanged FINAL)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY indexChanged FINAL)
    // The next item's subtitle, empty without one.
    Q_PROPERTY(QString nextSubtitle READ nextSubtitle NOTIFY indexChanged FINAL)
    Q_PROPERTY(double position READ position NOTIFY positionChanged FINAL)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged FINAL)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged FINAL)
    // Empty while none is shown.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY overlayVisibleChanged FINAL)
    // Seconds before the next item starts; 0 while no countdown runs.
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged FINAL)
    Q_PROPERTY(bool dragging READ dragging NOTIFY sliderChanged FINAL)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY sliderChanged FINAL)
    Q_PROPERTY(double sliderMaximum READ sliderMaximum NOTIFY durationChanged FINAL)
    Q_PROPERTY(bool canDrag READ canDrag NOTIFY durationChanged FINAL)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY sliderChanged FINAL)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY sliderChanged FINAL)
    // How long a tap waits for a second one before it counts as single, in
    // milliseconds: the platform's double-click interval.
    Q_PROPERTY(int doubleTapInterval READ doubleTapInterval CONSTANT FINAL)

public:
    static constexpr std::chrono::milliseconds HideDelay { 4000 };
    static constexpr std::chrono::milliseconds ErrorGrace { 4000 };
    static constexpr std::chrono::milliseconds CountdownTick { 1000 };
    static constexpr int CountdownStart = 8;

    struct Dependencies {
        // None: Clock::forFlows().
        std::shared_ptr<Clock> clock;
        // None: VodProgressPort::forPlayers() at each use.
        VodProgressPort* progress = nullptr;
        // Register the player's release with the window's before-close hooks.
        bool releaseBeforeClose = true;
    };

    explicit VodPlayerSession(QObject* parent = nullptr);
    VodPlayerSession(Dependencies dependencies, QObject* parent);
    // Closes the session when the screen went without close().
    ~VodPlayerSession() override;

    const QList<VodItemRequest>& items() const { return m_items; }
    void setItems(QList<VodItemRequest> items);
    double start() const { return m_start; }
    void setStart(double start);
    AppState* state() const { return m_state; }
    void setState(AppState* state);
    MpvPlayer* player() const { return m_player.get(); }

    int index() const { return m_index; }
    bool hasNext() const { return m_index + 1 < m_items.size(); }
    QString title() const;
    QString subtitle() const;
    QString nextSubtitle() const;
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    const QString& error() const { return m_error; }
    bool overlayVisible() const { return m_overlayVisible; }
    int countdown() const { return m_countdown; }
    bool dragging() const { return m_dragValue.has_value(); }
    double sliderValue() const;
    double sliderMaximum() const;
    bool canDrag() const { return m_duration > 0; }
    QString elapsedText() const;
    QString remainingText() const;
    static int doubleTapInterval();
    // The start requested for the current item, in seconds.
    double resumeTarget() const { return m_resumeTarget; }
    bool reachedStart() const { return m_reachedStart; }
    std::int64_t lastSaved() const { return m_lastSaved; }
    bool closed() const { return m_closed; }

    // The screen opened: the player is released before the window goes,
    // full screen, the first item opens at start, the overlay hides later.
    Q_INVOKABLE void begin();
    // The screen goes: the position is saved, the timers stop, the player
    // is released and full screen left. Safe to call more than once; the
    // session does nothing afterwards.
    Q_INVOKABLE void close();

    // Opens the current item at startSeconds.
    Q_INVOKABLE void openCurrent(double startSeconds);
    // Reopens the current item at the last reported position.
    Q_INVOKABLE void retry();
    // Saves the current item's progress, unless its duration is unknown,
    // playback has not arrived at the requested start yet or a message is
    // shown. Observers of the progress hear of it only when notify is true.
    Q_INVOKABLE void save(bool notify = true);
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void togglePlay();
    // Hides the overlay HideDelay from now, whatever was scheduled before,
    // unless it is paused or counting down by then.
    Q_INVOKABLE void scheduleHide();
    Q_INVOKABLE void toggleControls();
    // A double tap at x in a window width wide: forward in the right half,
    // back in the left.
    Q_INVOKABLE void doubleTap(double x, double width);
    // Stops the countdown and plays the next item, resuming it where its
    // saved progress is resumable.
    Q_INVOKABLE void next();
    Q_INVOKABLE void cancelCountdown();
    // The current item played to its end.
    Q_INVOKABLE void onCompleted();
    // The slider is dragged: the times follow valueMs, the position reports
    // move nothing, and the end seeks there.
    Q_INVOKABLE void beginDrag(double valueMs);
    Q_INVOKABLE void dragTo(double valueMs);
    Q_INVOKABLE void endDrag(double valueMs);
    // A key-down or key-repeat event (Qt::Key); false when it is not the
    // player's and should pass on.
    Q_INVOKABLE bool handleKey(int key, bool isAutoRepeat);

Q_SIGNALS:
    void itemsChanged();
    void startChanged();
    void stateChanged();
    void indexChanged();
    void positionChanged();
    void durationChanged();
    void playingChanged();
    void bufferingChanged();
    void errorChanged();
    void overlayVisibleChanged();
    void countdownChanged();
    void sliderChanged();
    // The last item ended, or Escape: the screen should close.
    void closeRequested();
    // close() has run.
    void finished();

private:
    void subscribe();
    void onPosition();
    void onDuration();
    void onPlaying();
    void onBuffering();
    void onCompletedReport();
    void onErrorReport(const QString& report);
    void onGraceOver();
    void onVideoWidth();
    void onHideTimeout();
    void onCountdownTick();
    void activate(bool skipsCountdown);
    const VodItemRequest* current() const;
    VodProgressPort* progress() const;
    ProgressEntry entryNow() const;
    QString failureMessage() const;

    void setIndex(int index);
    void setPosition(double position);
    void setDuration(double duration);
    void setError(QString error);
    void setOverlayVisible(bool visible);
    void setCountdown(int countdown);
    void setDragValue(std::optional<double> valueMs);

    std::shared_ptr<Clock> m_clock;
    VodProgressPort* m_progress = nullptr;
    bool m_releaseBeforeClose = true;
    ChangeNotifier m_notifier;
    std::unique_ptr<MpvPlayer> m_player;
    std::unique_ptr<ClockTimer> m_hideTimer;
    std::unique_ptr<ClockTimer> m_countdownTimer;
    // One per error report, each running out on its own.
    std::vector<std::unique_ptr<ClockTimer>> m_graceTimers;
    std::vector<QMetaObject::Connection> m_subscriptions;
    QPointer<AppState> m_state;
    QList<VodItemRequest> m_items;
    double m_start = 0;
    int m_index = 0;
    double m_position = 0;
    double m_duration = 0;
    bool m_playing = false;
    bool m_buffering = true;
    QString m_error;
    bool m_overlayVisible = true;
    int m_countdown = 0;
    std::optional<double> m_dragValue;
    std::int64_t m_lastSaved = 0;
    double m_resumeTarget = 0;
    bool m_reachedStart = false;
    bool m_begun = false;
    bool m_closed = false;
    std::uint64_t m_closeHook = 0;
};

} // namespace orvia
