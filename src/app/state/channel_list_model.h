#pragma once

#include "state/live_catalog.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace orvia {

// A list of channels for a list view. Rows are made when the view asks for
// them, so a list of 100 000 channels costs nothing until shown. GUI thread
// only.
class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Roles {
        ChannelIdRole = Qt::UserRole + 1,
        NameRole,
    };
    Q_ENUM(Roles)

    explicit ChannelListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_channels.size()); }
    const ChannelList& channels() const { return m_channels; }

    // The same stored list keeps the rows; any other resets the model.
    void setChannels(ChannelList channels);

Q_SIGNALS:
    void countChanged();

private:
    ChannelList m_channels;
};

} // namespace orvia
