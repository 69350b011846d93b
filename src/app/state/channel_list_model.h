#pragma once

#include "state/live_catalog.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvia {

// A list of channels for a list view, with what a channel tile shows. Rows
// are made when the view asks for them, so a list of 100 000 channels costs
// nothing until shown. The favourite flag follows the catalogue: a change
// there updates the rows in place. GUI thread only.
class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the state objects")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Roles {
        ChannelIdRole = Qt::UserRole + 1,
        NameRole, // the display name
        NumberRole,
        QualityRole, // the name's quality marker; empty when none
        LogoRole, // the logo's address; empty when none
        InitialsRole,
        CategoryLineRole, // "group · title" of its category; empty when unknown
        CategoryTitleRole, // its category's title alone; empty when unknown
        FavoriteRole,
    };
    Q_ENUM(Roles)

    // Categories and favourites come from catalogue, which outlives the model.
    explicit ChannelListModel(const LiveCatalog* catalogue, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_channels.size()); }
    const ChannelList& channels() const { return m_channels; }

    // The same channels in the same order keep the rows; any other list
    // resets the model.
    void setChannels(ChannelList channels);

Q_SIGNALS:
    void countChanged();

private:
    void refreshFavorites();

    QPointer<const LiveCatalog> m_catalogue;
    ChannelList m_channels;
};

// A category's group and title joined with " · ", the title alone without a group.
QString categoryLine(const Category& category);

} // namespace orvia
