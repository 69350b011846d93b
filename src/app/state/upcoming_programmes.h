#pragma once

#include "core/guide_view.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace orvia {

// The "Sonra" lines of the programme panel: one or two programmes after the
// one on air. Rows that stay the same are left alone, so a redraw that
// changes nothing touches no delegate. GUI thread only.
class UpcomingProgrammes : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Roles {
        TitleRole = Qt::UserRole + 1,
        StartRole, // local time of day, "21:00"
    };
    Q_ENUM(Roles)

    explicit UpcomingProgrammes(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_lines.size()); }
    const QList<UpcomingLine>& lines() const { return m_lines; }

    void setLines(const QList<UpcomingLine>& lines);

Q_SIGNALS:
    void countChanged();

private:
    QList<UpcomingLine> m_lines;
};

} // namespace orvia
