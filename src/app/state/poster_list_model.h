#pragma once

#include "state/poster_entry.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <span>
#include <vector>

namespace orvia {

// A list of movie or series posters for a poster row or grid. Rows are plain
// PosterEntry values. GUI thread only.
class PosterListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the state objects")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Roles {
        ItemIdRole = Qt::UserRole + 1,
        KindRole, // a Kind
        ImageRole, // empty when none
        TitleRole,
        SubtitleRole,
        ProgressRole, // 0..1, or -1 for none
        FavoriteRole,
    };
    Q_ENUM(Roles)

    // PosterKind, for QML.
    enum Kind { Movie = int(PosterKind::Movie), Series = int(PosterKind::Series) };
    Q_ENUM(Kind)

    explicit PosterListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_entries.size()); }
    const std::vector<PosterEntry>& entries() const { return m_entries; }

    // An equal list changes nothing; the same items in the same order keep
    // their rows and report the rows whose texts or marks changed; any
    // other list resets the model.
    void setEntries(std::vector<PosterEntry> entries);
    // The items as a poster row shows them (rowPosterOf).
    void setMovies(std::span<const orvia::Movie* const> movies);
    void setSeries(std::span<const orvia::Series* const> series);

Q_SIGNALS:
    void countChanged();

private:
    bool sameItems(const std::vector<PosterEntry>& entries) const;

    std::vector<PosterEntry> m_entries;
};

} // namespace orvia
