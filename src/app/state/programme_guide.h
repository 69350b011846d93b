#pragma once

#include "core/guide_view.h"
#include "core/models.h"
#include "state/clock.h"
#include "state/on_air_programme.h"
#include "state/upcoming_programmes.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

Q_MOC_INCLUDE("state/app_state.h")
Q_MOC_INCLUDE("state/playback.h")

namespace orvia {

class AppState;
class Playback;

// The short programme guide of one channel as the programme panel draws it:
// the channel's number and name, the programme on air with its times and
// progress, the next one or two, and the second line's text.
//
// The guide is asked for (AppState::epgFor) once the object is complete and
// has a state and a channel, and again only when it is given a channel id
// other than the one last asked for. A failed request counts as an empty
// guide; an answer for a channel the panel has left is dropped.
//
// There is no timer: what is shown is computed from the clock's now when the
// guide arrives, when the channel or the form changes, when the application
// state or the given Playback notify (the moments the live screen and the
// player redraw), and on refresh(). Between those the progress stands still.
// GUI thread only.
class ProgrammeGuide : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    // Optional: its notifications are redraws too.
    Q_PROPERTY(orvia::Playback* playback READ playback WRITE setPlayback NOTIFY playbackChanged FINAL)
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged FINAL)
    // One upcoming programme instead of two.
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged FINAL)
    // From the live catalogue; 0 and empty while it has no such channel.
    Q_PROPERTY(int channelNumber READ channelNumber NOTIFY channelChanged FINAL)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged FINAL)
    // The request for the current channel has not answered yet.
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged FINAL)
    Q_PROPERTY(bool hasOnAir READ hasOnAir NOTIFY shownChanged FINAL)
    Q_PROPERTY(orvia::OnAirProgramme onAir READ onAir NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString headline READ headline NOTIFY shownChanged FINAL)
    Q_PROPERTY(orvia::UpcomingProgrammes* upcoming READ upcoming CONSTANT FINAL)

public:
    // On Clock::forFlows().
    explicit ProgrammeGuide(QObject* parent = nullptr);
    ProgrammeGuide(std::shared_ptr<Clock> clock, QObject* parent);
    ~ProgrammeGuide() override;

    AppState* state() const;
    void setState(AppState* state);
    Playback* playback() const;
    void setPlayback(Playback* playback);
    const QString& channelId() const { return m_channelId; }
    void setChannelId(const QString& channelId);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    int channelNumber() const { return m_channelNumber; }
    const QString& channelName() const { return m_channelName; }
    bool pending() const { return m_pending; }
    bool hasOnAir() const { return m_view.onAir.has_value(); }
    OnAirProgramme onAir() const;
    const QString& headline() const { return m_view.headline; }
    UpcomingProgrammes* upcoming() const { return m_upcoming.get(); }
    // The entries of the last answer; empty while pending.
    const QList<EpgEntry>& entries() const { return m_entries; }

    // A redraw: reads the time again. Never asks for the guide again.
    Q_INVOKABLE void refresh();

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void stateChanged();
    void playbackChanged();
    void channelIdChanged();
    void compactChanged();
    void channelChanged();
    void pendingChanged();
    void shownChanged();

private:
    // Asks for the guide unless it was asked for this channel id already.
    void loadIfNew();
    void load();
    QCoro::Task<> fetch(Channel channel, quint64 generation);
    void onStateChanged();
    void lookUpChannel();
    void setPending(bool pending);

    std::shared_ptr<Clock> m_clock;
    QPointer<AppState> m_state;
    QPointer<Playback> m_playback;
    QMetaObject::Connection m_stateConnection;
    QList<QMetaObject::Connection> m_playbackConnections;
    QString m_channelId;
    // The channel id the entries (or the pending request) belong to; none
    // before the first request.
    std::optional<QString> m_requestedId;
    // Counts requests; an answer carrying an older number is stale.
    quint64 m_generation = 0;
    QList<EpgEntry> m_entries;
    GuideView m_view;
    std::unique_ptr<UpcomingProgrammes> m_upcoming;
    int m_channelNumber = 0;
    QString m_channelName;
    bool m_compact = false;
    bool m_pending = false;
    // False between classBegin() and componentComplete() of a QML object,
    // so the properties QML sets in any order make one request.
    bool m_complete = true;
};

} // namespace orvia
