#pragma once

#include "core/models.h"
#include "core/progress_entry.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace orvia {

// The episode tiles of the season a series screen shows, in stored order.
// Each row follows its own progress entry as the pair of its fraction and
// whether it is finished, and whether it is the resume point's episode: a
// refresh announces only the rows where one of those changed. GUI thread only.
class EpisodeListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SeriesDetailFlow")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Roles {
        EpisodeIdRole = Qt::UserRole + 1,
        CodeRole,
        TitleRole,
        // "Bölüm 3 · 45 dk · İzlendi".
        LineRole,
        PlotRole,
        ImageRole,
        FractionRole,
        FinishedRole,
        // An entry exists and is not finished: the tile draws its bar.
        HasProgressRole,
        IsResumePointRole,
    };
    Q_ENUM(Roles)

    using ProgressLookup = std::function<std::optional<ProgressEntry>(const QString& key)>;

    explicit EpisodeListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const Episode& episodeAt(int row) const { return m_rows.at(std::size_t(row)).episode; }

    // Another list resets the model; the same episodes keep their rows.
    // Then as refresh().
    void setEpisodes(
        const QList<Episode>& episodes, const ProgressLookup& progressOf, const QString& resumeEpisodeId);
    // Reads every row's entry again and marks the resume point's episode
    // (none for an empty id).
    void refresh(const ProgressLookup& progressOf, const QString& resumeEpisodeId);

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        Episode episode;
        double fraction = 0;
        bool finished = false;
        bool hasProgress = false;
        bool isResumePoint = false;
    };

    // Row's shown state under the entry and the resume point; true when it changed.
    static bool update(Row& row, const std::optional<ProgressEntry>& entry, const QString& resumeEpisodeId);

    std::vector<Row> m_rows;
};

} // namespace orvia
