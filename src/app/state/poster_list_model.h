#pragma once

#include "state/poster_entry.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <span>
#include <vector>

namespace orvia {

// Rows made when a view asks for them, for lists too long to copy (a grid of
// every movie of a list): only the rows on screen are ever built. Its values
// are read live, so a new favourite or watch position shows once the model
// is told (setSource with the same items).
class PosterSource {
public:
    PosterSource() = default;
    PosterSource(const PosterSource&) = delete;
    PosterSource& operator=(const PosterSource&) = delete;
    virtual ~PosterSource() = default;

    virtual std::size_t size() const = 0;
    virtual PosterEntry entry(std::size_t row) const = 0;
    // The same items in the same order as other.
    virtual bool sameItems(const PosterSource& other) const = 0;
};

// A list of movie or series posters for a poster row or grid: plain
// PosterEntry values, or a PosterSource that makes them on demand. GUI
// thread only.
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
    int count() const { return int(m_source ? m_source->size() : m_entries.size()); }
    PosterEntry entryAt(int row) const;

    // An equal list changes nothing; the same items in the same order keep
    // their rows and report the rows whose texts or marks changed; any
    // other list resets the model.
    void setEntries(std::vector<PosterEntry> entries);
    // The items as a poster row shows them (rowPosterOf).
    void setMovies(std::span<const orvia::Movie* const> movies);
    void setSeries(std::span<const orvia::Series* const> series);
    // The same items as the source before report every row changed (their
    // marks may have); other items reset the model.
    void setSource(std::shared_ptr<const PosterSource> source);

Q_SIGNALS:
    void countChanged();

private:
    bool sameItems(const std::vector<PosterEntry>& entries) const;
    void reset(std::vector<PosterEntry> entries, std::shared_ptr<const PosterSource> source);

    std::vector<PosterEntry> m_entries;
    std::shared_ptr<const PosterSource> m_source;
};

} // namespace orvia
