/*
 * Lists the audio or subtitle tracks of a player as rows and marks the selected one. A new player,
 * a new kind or a changed track list leads to rebuild(), which resets the model only if the rows
 * differ; a changed selection leads to followSelection(), which updates just the affected rows.
 * choose() only passes the wish to the player, and the mark moves when the player reports its
 * selection.
 */
#include "state/track_choices.h"

#include "core/track_label.h"
#include "services/mpv_player.h"

#include <utility>

namespace orvia {

TrackChoices::TrackChoices(QObject* parent)
    : QAbstractListModel(parent)
{
}

void TrackChoices::setPlayer(MpvPlayer* player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player) {
        connect(m_player, &MpvPlayer::tracksChanged, this, &TrackChoices::rebuild);
        connect(m_player, &MpvPlayer::selectedAudioChanged, this, &TrackChoices::followSelection);
        connect(m_player, &MpvPlayer::selectedSubtitleChanged, this, &TrackChoices::followSelection);
        // A player that goes takes its tracks with it.
        connect(m_player, &QObject::destroyed, this, &TrackChoices::rebuild);
    }
    // The rows are rebuilt before the signal, so its handlers already see the new player's tracks.
    rebuild();
    Q_EMIT playerChanged();
}

void TrackChoices::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    rebuild();
    Q_EMIT kindChanged();
}

int TrackChoices::selectedId() const
{
    if (!m_player)
        return NoTrackId;
    return m_kind == Kind::Audio ? m_player->selectedAudio() : m_player->selectedSubtitle();
}

void TrackChoices::rebuild()
{
    QList<Row> rows;
    // Subtitles get a row for no track at the top, even without a player; the audio list has no
    // such row and can be empty.
    if (m_kind == Kind::Subtitle)
        rows.append({ NoTrackId, trackLabel(NoTrackId, {}, {}) });
    if (m_player) {
        const QList<MpvTrack>& tracks
            = m_kind == Kind::Audio ? m_player->audioTracks() : m_player->subtitleTracks();
        for (const MpvTrack& track : tracks)
            rows.append({ track.id, trackLabel(track.id, track.language, track.title) });
    }
    if (rows == m_rows) {
        followSelection();
        return;
    }
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    // Read inside the reset, so views that reload at its end get the right mark without a
    // dataChanged().
    m_selected = selectedId();
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void TrackChoices::followSelection()
{
    const int now = selectedId();
    if (now == m_selected)
        return;
    const int before = std::exchange(m_selected, now);
    // Example: going from track 2 to track 5 signals the rows with ids 2 and 5; an id that no row
    // has is passed over.
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const int id = m_rows.at(row).trackId;
        if (id == before || id == now) {
            const QModelIndex changed = index(int(row));
            Q_EMIT dataChanged(changed, changed, { SelectedRole });
        }
    }
}

int TrackChoices::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TrackChoices::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes, those of other models and rows past the end before at() is
    // reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case TrackIdRole:
        return row.trackId;
    case LabelRole:
    case Qt::DisplayRole:
        return row.label;
    case SelectedRole:
        return row.trackId == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> TrackChoices::roleNames() const
{
    return { { TrackIdRole, "trackId" }, { LabelRole, "label" }, { SelectedRole, "isSelected" } };
}

void TrackChoices::choose(int trackId)
{
    if (!m_player)
        return;
    if (m_kind == Kind::Audio)
        m_player->selectAudio(trackId);
    else
        m_player->selectSubtitle(trackId);
}

} // namespace orvia
