#pragma once

#include "state/change_notifier.h"
#include "state/channel_list_model.h"
#include "state/clock.h"
#include "state/live_catalog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

Q_MOC_INCLUDE("services/mpv_player.h")

namespace orvia {

class AppState;
class LiveReconnect;
class MpvPlayer;

// What the live player needs of a channel, copied out of its catalogue so it
// stays valid whatever happens to the catalogue.
struct PlayedChannel {
    QString id;
    QString name;
    QString url;
    QString logo;
    QString initials;

    static PlayedChannel of(const Channel& channel);
    friend bool operator==(const PlayedChannel&, const PlayedChannel&) = default;
};

// The one live-TV playback controller: the live player, the channel that is
// playing or being opened, the zapping list, and the one Turkish message a
// screen shows instead of the picture. A player error becomes that message
// only when no picture runs 3 seconds after the last report. A stream that
// drops after its picture started is reopened a few times before the message
// comes (LiveReconnect). The controller stops playback when the active
// playlist changes and releases its player before the window goes. GUI
// thread only.
class Playback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged FINAL)
    Q_PROPERTY(QString currentId READ currentId NOTIFY currentChanged FINAL)
    Q_PROPERTY(QString currentName READ currentName NOTIFY currentChanged FINAL)
    Q_PROPERTY(QString currentLogo READ currentLogo NOTIFY currentChanged FINAL)
    Q_PROPERTY(QString currentInitials READ currentInitials NOTIFY currentChanged FINAL)
    // Empty while none is shown.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    // The player opens or waits for its cache, or a dropped stream is being
    // reconnected: screens show the buffering indicator.
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged FINAL)
    Q_PROPERTY(orvia::MpvPlayer* player READ player CONSTANT FINAL)

public:
    static constexpr std::chrono::milliseconds ErrorGrace { 3000 };

    struct Dependencies {
        // None: the real clock.
        std::shared_ptr<Clock> clock;
        // Register the player's release with the window's before-close hooks.
        bool releaseBeforeClose = true;
    };

    // No default argument: Qt 6.4 builds a default-constructible singleton
    // itself and never calls create().
    Playback(AppState* state, Dependencies dependencies, QObject* parent);
    ~Playback() override;

    // Over the process-wide application state.
    static Playback* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    const std::optional<PlayedChannel>& current() const { return m_current; }
    bool hasCurrent() const { return m_current.has_value(); }
    QString currentId() const { return m_current ? m_current->id : QString(); }
    QString currentName() const { return m_current ? m_current->name : QString(); }
    QString currentLogo() const { return m_current ? m_current->logo : QString(); }
    QString currentInitials() const { return m_current ? m_current->initials : QString(); }
    const QString& error() const { return m_error; }
    bool buffering() const { return m_buffering; }
    const ChannelList& list() const { return m_list; }
    MpvPlayer* player() const { return m_player.get(); }

    // Plays channel; a given list replaces the zapping list first. The current
    // channel with no message shown is not reopened.
    void play(const PlayedChannel& channel, std::optional<ChannelList> list = std::nullopt);
    // Plays a channel of a list a screen shows, with that list as the
    // zapping list; false when the list has no such channel.
    Q_INVOKABLE bool playFrom(const QString& channelId, orvia::ChannelListModel* list);
    // When nothing plays, plays the remembered last channel with the whole
    // catalogue, in its own order, as the zapping list; false when nothing
    // is remembered or the catalogue lacks it.
    Q_INVOKABLE bool resumeLastChannel();
    // Reopens the current channel, also when no message is shown.
    Q_INVOKABLE void retry();
    // The next (+1) or previous (-1) channel of the zapping list, wrapping
    // around at both ends; the channel now playing, or none without a list or
    // a current channel.
    std::optional<PlayedChannel> step(int delta);
    Q_INVOKABLE void stop();
    // Releases the player; nothing plays afterwards.
    void dispose();

Q_SIGNALS:
    void currentChanged();
    void errorChanged();
    void bufferingChanged();

private:
    void setCurrent(std::optional<PlayedChannel> channel);
    void setError(QString error);
    void onPlayerError(const QString& report);
    void onGraceOver();
    void onVideoWidth();
    void updateBuffering();
    void reopenCurrent();
    void onReconnectsExhausted();
    QString failureMessage() const;
    void followActivePlaylist();

    QPointer<AppState> m_state;
    std::shared_ptr<Clock> m_clock;
    ChangeNotifier m_notifier;
    std::unique_ptr<MpvPlayer> m_player;
    std::unique_ptr<ClockTimer> m_errorTimer;
    std::unique_ptr<LiveReconnect> m_reconnect;
    std::optional<PlayedChannel> m_current;
    ChannelList m_list;
    QString m_error;
    bool m_buffering = false;
    // The active playlist at the last look (none outside the ready phase);
    // unset until the first look.
    std::optional<std::optional<qint64>> m_playlistId;
    std::uint64_t m_closeHook = 0;
};

} // namespace orvia
