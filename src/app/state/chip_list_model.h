#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvia {

// A chip of a row of chips: the selection it stands for, its label and an
// optional icon name.
struct ChipEntry {
    QString id;
    QString label;
    QString icon;
    friend bool operator==(const ChipEntry&, const ChipEntry&) = default;
};

// A short list of chips for a row (quick selections, found categories).
// GUI thread only.
class ChipListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Roles {
        ChipIdRole = Qt::UserRole + 1,
        LabelRole,
        IconRole,
    };
    Q_ENUM(Roles)

    explicit ChipListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_chips.size()); }
    const QList<ChipEntry>& chips() const { return m_chips; }

    // An equal list changes nothing.
    void setChips(QList<ChipEntry> chips);

Q_SIGNALS:
    void countChanged();

private:
    QList<ChipEntry> m_chips;
};

} // namespace orvia
