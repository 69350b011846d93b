/*
 * Presents episodes as list rows, each joined with a display state worked out from its progress
 * entry and the resume point. setEpisodes rebuilds the rows when the episodes differ and otherwise
 * hands over to refresh, which keeps them and announces the altered ones. Both paths compute the
 * state in update, so data only reads stored values and never looks progress up.
 */
#include "state/episode_list_model.h"

#include "core/series_resume.h"
#include "core/vod_labels.h"

#include <algorithm>

namespace orvia {

EpisodeListModel::EpisodeListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int EpisodeListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : count();
}

QVariant EpisodeListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(std::size_t(index.row()));
    const Episode& episode = row.episode;
    switch (role) {
    case EpisodeIdRole:
        return episode.id;
    case CodeRole:
        return episode.code();
    case TitleRole:
    case Qt::DisplayRole:
        return episode.title;
    case LineRole:
        return episodeLine(episode, row.finished);
    case PlotRole:
        return episode.plot.value_or(QString());
    case ImageRole:
        return episode.image.value_or(QString());
    case FractionRole:
        return row.fraction;
    case FinishedRole:
        return row.finished;
    case HasProgressRole:
        return row.hasProgress;
    case IsResumePointRole:
        return row.isResumePoint;
    default:
        return {};
    }
}

QHash<int, QByteArray> EpisodeListModel::roleNames() const
{
    return { { EpisodeIdRole, "episodeId" }, { CodeRole, "code" }, { TitleRole, "title" },
        { LineRole, "line" }, { PlotRole, "plot" }, { ImageRole, "image" }, { FractionRole, "fraction" },
        { FinishedRole, "finished" }, { HasProgressRole, "hasProgress" },
        { IsResumePointRole, "isResumePoint" } };
}

void EpisodeListModel::setEpisodes(
    const QList<Episode>& episodes, const ProgressLookup& progressOf, const QString& resumeEpisodeId)
{
    // Length, order and content must all match; the four-iterator form also copes with lists of
    // different lengths.
    const bool same = std::equal(m_rows.begin(), m_rows.end(), episodes.begin(), episodes.end(),
        [](const Row& row, const Episode& episode) { return row.episode == episode; });
    if (!same) {
        // Compared before the rows are cleared. Going from 8 episodes to 10 emits countChanged,
        // while 8 other episodes only reset the model.
        const bool countChanges = qsizetype(m_rows.size()) != episodes.size();
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(std::size_t(episodes.size()));
        for (const Episode& episode : episodes) {
            Row row { .episode = episode };
            // The result is ignored because the reset already makes views read every row again.
            update(row, progressOf(episodeKey(episode)), resumeEpisodeId);
            m_rows.push_back(std::move(row));
        }
        endResetModel();
        if (countChanges)
            Q_EMIT countChanged();
        return;
    }
    refresh(progressOf, resumeEpisodeId);
}

void EpisodeListModel::refresh(const ProgressLookup& progressOf, const QString& resumeEpisodeId)
{
    // The roles that progress or the resume point can alter. LineRole belongs here because its
    // text is built with the finished flag; a role left out could stay outdated in a view.
    static const QList<int> shownRoles { LineRole, FractionRole, FinishedRole, HasProgressRole,
        IsResumePointRole };
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        if (update(row, progressOf(episodeKey(row.episode)), resumeEpisodeId)) {
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed, shownRoles);
        }
    }
}

bool EpisodeListModel::update(
    Row& row, const std::optional<ProgressEntry>& entry, const QString& resumeEpisodeId)
{
    // No entry gives 0, false, false. An unfinished entry at 0.4 gives 0.4 with hasProgress set; a
    // finished one keeps its fraction but clears hasProgress.
    const double fraction = entry ? entry->fraction() : 0;
    const bool finished = entry && entry->finished();
    const bool hasProgress = entry && !finished;
    // The empty test keeps an episode whose own id is empty from matching when there is no resume
    // point.
    const bool isResumePoint = !resumeEpisodeId.isEmpty() && row.episode.id == resumeEpisodeId;
    // Exact comparison of the fractions is enough: an unchanged entry yields the same number
    // again, and any difference should be announced.
    if (fraction == row.fraction && finished == row.finished && hasProgress == row.hasProgress
        && isResumePoint == row.isResumePoint)
        return false;
    row.fraction = fraction;
    row.finished = finished;
    row.hasProgress = hasProgress;
    row.isResumePoint = isResumePoint;
    return true;
}

} // namespace orvia
