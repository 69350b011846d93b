#pragma once

#include "state/clock.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace orvia {

class MpvPlayer;

// Brings a dropped live stream back. With keep-open a stream whose source
// stops keeps its last frame and never reports a failure, so a stream that
// has shown a picture is watched: when it reaches its end, or its position
// stands still for StallLimit while it is not paused, it is reopened after 1,
// 2, 4, 8 and then 15 seconds. A picture resets the count; when the attempts
// run out, exhausted() is called and the stream is left alone. GUI thread only.
class LiveReconnect : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds StallLimit { 10'000 };

    struct Actions {
        // Opens the current channel's stream again.
        std::function<void()> reopen;
        // The last attempt failed too.
        std::function<void()> exhausted;
    };

    LiveReconnect(MpvPlayer& player, Clock& clock, Actions actions, QObject* parent = nullptr);
    ~LiveReconnect() override;

    // A stream was opened on the user's behalf: a new channel or a retry.
    // Attempts count from zero again; watching starts with its first picture.
    void follow();
    // Nothing is watched and a pending attempt is dropped.
    void cancel();
    // Waiting for an attempt, or for the picture of the stream reopened.
    bool reconnecting() const { return m_stage == Stage::Waiting || m_stage == Stage::Reopening; }

Q_SIGNALS:
    void reconnectingChanged();

private:
    enum class Stage {
        Off, // no stream, or one the attempts gave up on
        Opening, // opened on the user's behalf, no picture yet
        Watching, // its picture runs
        Waiting, // dropped; the next attempt is due
        Reopening, // reopened; waiting for its picture
    };

    void setStage(Stage stage);
    bool watched() const { return m_stage == Stage::Watching || m_stage == Stage::Reopening; }
    void onVideoWidth();
    void onProgress();
    void onCompleted();
    void onOpenFailed();
    void onDropped();
    void onAttemptDue();

    MpvPlayer& m_player;
    Actions m_actions;
    std::unique_ptr<ClockTimer> m_stallTimer;
    std::unique_ptr<ClockTimer> m_attemptTimer;
    Stage m_stage = Stage::Off;
    int m_attempts = 0;
};

} // namespace orvia
