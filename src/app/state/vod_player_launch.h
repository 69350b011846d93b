#pragma once

#include "state/vod_item_request.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("state/playback.h")
Q_MOC_INCLUDE("state/vod_player_session.h")

namespace orvia {

class Playback;
class VodPlayerSession;

// Opening the VOD player from a screen: the live player pauses while a movie
// or an episode plays, and the live channel is reopened when the VOD player
// closes, if it had been playing. The screen's VodPlayerLauncher pushes the
// page when asked by pageRequested() and hands over the page's session with
// follow(). GUI thread only.
class VodPlayerLaunch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        orvia::Playback* playback READ playback WRITE setPlayback NOTIFY playbackChanged REQUIRED FINAL)
    // What the page is to play, from the last open().
    Q_PROPERTY(QList<orvia::VodItemRequest> items READ items NOTIFY requestChanged FINAL)
    Q_PROPERTY(double start READ start NOTIFY requestChanged FINAL)
    // A VOD player opened here is on screen.
    Q_PROPERTY(bool active READ active NOTIFY activeChanged FINAL)

public:
    explicit VodPlayerLaunch(QObject* parent = nullptr);

    Playback* playback() const { return m_playback; }
    void setPlayback(Playback* playback);
    const QList<VodItemRequest>& items() const { return m_items; }
    double start() const { return m_start; }
    bool active() const { return m_active; }
    // Live playback ran (a channel was current and playing) when the open began.
    bool liveWasRunning() const { return m_liveWasRunning; }

    // Plays items, the first from startSeconds: notes whether live playback
    // runs, pauses it and asks for the page. Nothing happens without items
    // or while a player opened here is still on screen.
    Q_INVOKABLE void open(const QList<orvia::VodItemRequest>& items, double startSeconds = 0);
    // The page asked for holds session; when the session finishes, live
    // playback resumes. A null session (the page could not be made) ends
    // the opening at once.
    Q_INVOKABLE void follow(orvia::VodPlayerSession* session);

Q_SIGNALS:
    void playbackChanged();
    void requestChanged();
    void activeChanged();
    // The page should be pushed with items and start.
    void pageRequested();

private:
    void finish();
    void setActive(bool active);

    QPointer<Playback> m_playback;
    QPointer<VodPlayerSession> m_session;
    QList<VodItemRequest> m_items;
    double m_start = 0;
    bool m_active = false;
    bool m_liveWasRunning = false;
};

} // namespace orvia
