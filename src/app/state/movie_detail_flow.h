#pragma once

#include "core/models.h"
#include "services/watch_progress.h"
#include "state/vod_item_request.h"
#include "state/vod_items.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

Q_MOC_INCLUDE("state/vod_state.h")

namespace orvia {

class VodState;

// What the movie detail screen shows of one movie ("m" + stream id, looked
// up in the VOD state's library) and its play actions.
//
// Everything shown is derived again whenever the VOD state notifies, so the
// favourite mark and the progress saved by the player appear on return. The
// movie's details are asked for once the movie is found and again on a later
// rebuild when they came back empty (the VOD state keeps no failure); until
// the first answer `loading` is true. A failure is never shown: the screen
// keeps the list's facts. GUI thread only.
class MovieDetailFlow : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
        orvia::VodState* vodState READ vodState WRITE setVodState NOTIFY vodStateChanged REQUIRED FINAL)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged FINAL)
    // The library holds the movie; everything below is empty while it does not.
    Q_PROPERTY(bool found READ found NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY shownChanged FINAL)
    // The details' poster once they have one, else the list's.
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY shownChanged FINAL)
    // "Film", the year, the running time, the rating; each when known.
    Q_PROPERTY(QStringList facts READ facts NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString quality READ quality NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString plot READ plot NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString genre READ genre NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString cast READ cast NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString director READ director NOTIFY shownChanged FINAL)
    // "İzle", or "Devam et · 1 sa 2 dk kaldı" for a resumable entry.
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool resumable READ resumable NOTIFY shownChanged FINAL)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool favorite READ favorite NOTIFY shownChanged FINAL)

public:
    explicit MovieDetailFlow(QObject* parent = nullptr);
    ~MovieDetailFlow() override;

    VodState* vodState() const;
    void setVodState(VodState* vodState);
    const QString& itemId() const { return m_itemId; }
    void setItemId(const QString& itemId);

    bool found() const { return m_shown.found; }
    const QString& title() const { return m_shown.title; }
    const QString& posterUrl() const { return m_shown.posterUrl; }
    const QStringList& facts() const { return m_shown.facts; }
    const QString& quality() const { return m_shown.quality; }
    bool loading() const { return m_shown.loading; }
    const QString& plot() const { return m_shown.plot; }
    const QString& genre() const { return m_shown.genre; }
    const QString& cast() const { return m_shown.cast; }
    const QString& director() const { return m_shown.director; }
    const QString& playLabel() const { return m_shown.playLabel; }
    bool resumable() const { return m_shown.resumable; }
    double progressFraction() const { return m_shown.progressFraction; }
    bool favorite() const { return m_shown.favorite; }

    // The one-item queue of the movie, built from the details loaded by now;
    // empty while the movie is not found.
    QList<VodItemRequest> playRequests() const;
    // Where the play button starts: the saved position of a resumable entry, else 0.
    double playStart() const;

    // The play button: the queue from playStart().
    Q_INVOKABLE void play();
    // "Baştan başla": the same queue from the beginning.
    Q_INVOKABLE void restart();
    Q_INVOKABLE void toggleFavorite();

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void vodStateChanged();
    void itemIdChanged();
    void shownChanged();
    // For the VOD player launcher.
    void playRequested(const QList<orvia::VodItemRequest>& items, double startSeconds);

private:
    struct Shown {
        bool found = false;
        QString title, posterUrl;
        QStringList facts;
        QString quality;
        bool loading = false;
        QString plot, genre, cast, director, playLabel;
        bool resumable = false;
        double progressFraction = 0;
        bool favorite = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    const Movie* movie() const { return m_movie.isEmpty() ? nullptr : &m_movie.at(0); }
    std::optional<ProgressEntry> entry() const;
    void forgetMovie();
    void rebuild();
    void lookUpMovie();
    void requestInfoIfNeeded();
    QCoro::Task<> fetchInfo(VodItems<Movie> held, quint64 generation);
    void show();

    QPointer<VodState> m_vodState;
    QMetaObject::Connection m_vodConnection;
    QString m_itemId;
    // The movie with the catalogue it belongs to, kept alive past a reload.
    VodItems<Movie> m_movie;
    std::optional<MovieInfo> m_info;
    bool m_infoPending = false;
    // Counts the movies asked about; an answer for an earlier one is dropped.
    quint64 m_generation = 0;
    Shown m_shown;
    // False between classBegin() and componentComplete(), so the properties
    // QML sets in any order lead to one request.
    bool m_complete = true;
};

} // namespace orvia
