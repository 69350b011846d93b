#pragma once

#include "core/models.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvia {

// The device's playlists for the screens, in service order, with the active
// one marked. Passwords stay out of the roles. Owned and updated by AppState;
// GUI thread only.
class PlaylistListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Roles {
        PlaylistIdRole = Qt::UserRole + 1,
        NameRole,
        TypeRole, // "m3u" or "xtream"
        UrlRole,
        UsernameRole, // empty when there is none
        ActiveRole,
    };
    Q_ENUM(Roles)

    explicit PlaylistListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_playlists.size()); }

    // A list with the same identifiers in the same order changes its rows in
    // place; any other list resets the model.
    void update(const QList<PlaylistSource>& playlists, std::optional<qint64> activeId);

Q_SIGNALS:
    void countChanged();

private:
    QList<PlaylistSource> m_playlists;
    std::optional<qint64> m_activeId;
};

} // namespace orvia
