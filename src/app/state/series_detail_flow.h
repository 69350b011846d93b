#pragma once

#include "core/models.h"
#include "core/series_resume.h"
#include "state/chip_list_model.h"
#include "state/episode_list_model.h"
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

#include <memory>
#include <optional>

Q_MOC_INCLUDE("state/vod_state.h")

namespace orvia {

class VodState;

// What the series detail screen shows of one series ("s" + series id, looked
// up in the VOD state's library): its facts, the resume point with the play
// button's label, the season chips, the episodes of the season shown, and
// the play actions with their queues across seasons.
//
// The series' details are asked for once per flow, as soon as the series is
// found; a failure shows as errorText and leaves the play button without a
// resume point (a new flow asks again: the VOD state keeps no failure).
// Everything else is derived again whenever the VOD state notifies, so the
// progress the player saved shows on return. The season shown is the one
// chosen with selectSeason(), else the resume point's, else the first.
// GUI thread only.
class SeriesDetailFlow : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
        orvia::VodState* vodState READ vodState WRITE setVodState NOTIFY vodStateChanged REQUIRED FINAL)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged FINAL)
    // The library holds the series; everything below is empty while it does not.
    Q_PROPERTY(bool found READ found NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY shownChanged FINAL)
    // "Dizi", the year, "N sezon" once the seasons are known, the rating.
    Q_PROPERTY(QStringList facts READ facts NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString quality READ quality NOTIFY shownChanged FINAL)
    // The details' texts, else the list's.
    Q_PROPERTY(QString plot READ plot NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString genre READ genre NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString cast READ cast NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY shownChanged FINAL)
    // "Bölümler yüklenemedi. " and the error's text; empty unless the details failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY shownChanged FINAL)
    // The details arrived without a single season.
    Q_PROPERTY(bool noEpisodes READ noEpisodes NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool hasResumePoint READ hasResumePoint NOTIFY shownChanged FINAL)
    // "S01B03 devam et", "S02B01 izle"; "İzle" without a resume point.
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool favorite READ favorite NOTIFY shownChanged FINAL)
    // "Sezon N" chips, ascending, with the season number as the chip id;
    // empty for fewer than two seasons.
    Q_PROPERTY(orvia::ChipListModel* seasonChips READ seasonChips CONSTANT FINAL)
    // -1 while no season is shown.
    Q_PROPERTY(int shownSeason READ shownSeason NOTIFY shownChanged FINAL)
    Q_PROPERTY(orvia::EpisodeListModel* episodes READ episodes CONSTANT FINAL)

public:
    static constexpr int NoSeason = -1;

    explicit SeriesDetailFlow(QObject* parent = nullptr);
    ~SeriesDetailFlow() override;

    VodState* vodState() const;
    void setVodState(VodState* vodState);
    const QString& itemId() const { return m_itemId; }
    void setItemId(const QString& itemId);

    bool found() const { return m_shown.found; }
    const QString& title() const { return m_shown.title; }
    const QString& posterUrl() const { return m_shown.posterUrl; }
    const QStringList& facts() const { return m_shown.facts; }
    const QString& quality() const { return m_shown.quality; }
    const QString& plot() const { return m_shown.plot; }
    const QString& genre() const { return m_shown.genre; }
    const QString& cast() const { return m_shown.cast; }
    bool loading() const { return m_shown.loading; }
    const QString& errorText() const { return m_shown.errorText; }
    bool noEpisodes() const { return m_shown.noEpisodes; }
    bool hasResumePoint() const { return m_shown.hasResumePoint; }
    const QString& playLabel() const { return m_shown.playLabel; }
    bool favorite() const { return m_shown.favorite; }
    ChipListModel* seasonChips() const { return m_seasonChips.get(); }
    int shownSeason() const { return m_shown.season; }
    EpisodeListModel* episodes() const { return m_episodes.get(); }
    const std::optional<SeriesResumePoint>& resumePoint() const { return m_resume; }

    // The queue from the episode with that id on, across later seasons;
    // empty for an unknown id or before the details arrived.
    QList<VodItemRequest> playRequestsFrom(const QString& episodeId) const;

    // Shows that season's episodes; a season the series lacks changes nothing.
    Q_INVOKABLE void selectSeason(int season);
    // The play button: from the resume point's episode at its position.
    Q_INVOKABLE void playResumePoint();
    // An episode tile: from that episode, at its saved position when its
    // entry is resumable.
    Q_INVOKABLE void playEpisode(const QString& episodeId);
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
        QString quality, plot, genre, cast;
        bool loading = false;
        QString errorText;
        bool noEpisodes = false;
        bool hasResumePoint = false;
        QString playLabel;
        bool favorite = false;
        int season = NoSeason;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    const Series* series() const { return m_series.isEmpty() ? nullptr : &m_series.at(0); }
    std::optional<ProgressEntry> progressOf(const QString& key) const;
    void forgetSeries();
    void rebuild();
    void lookUpSeries();
    void requestInfoOnce();
    QCoro::Task<> fetchInfo(VodItems<Series> held, quint64 generation);
    void play(const QString& episodeId, double startSeconds);
    void derive();
    void show();

    QPointer<VodState> m_vodState;
    QMetaObject::Connection m_vodConnection;
    QString m_itemId;
    // The series with the catalogue it belongs to, kept alive past a reload.
    VodItems<Series> m_series;
    std::optional<SeriesInfo> m_info;
    bool m_requested = false;
    bool m_infoPending = false;
    QString m_failure;
    // Counts the series asked about; an answer for an earlier one is dropped.
    quint64 m_generation = 0;
    std::optional<int> m_chosenSeason;
    std::optional<SeriesResumePoint> m_resume;
    std::unique_ptr<ChipListModel> m_seasonChips;
    std::unique_ptr<EpisodeListModel> m_episodes;
    Shown m_shown;
    bool m_complete = true;
};

} // namespace orvia
