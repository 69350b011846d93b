#pragma once

#include "state/category_list_model.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvia {

class LiveCatalog;

// A shortcut row above the categories of a category list: what choosing it
// returns (id), its label, its icon by name and the number at its end.
class SheetShortcut {
    Q_GADGET
    QML_VALUE_TYPE(sheetShortcut)
    Q_PROPERTY(QString id MEMBER id FINAL)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(int count MEMBER count FINAL)

public:
    QString id;
    QString label;
    QString icon;
    int count = 0;

    CategoryRow row() const { return { id, label, count, icon, {} }; }
    friend bool operator==(const SheetShortcut&, const SheetShortcut&) = default;
};

// The special selections of the live catalogue: all channels, favourites,
// recently watched and, when there are any, new channels.
QList<SheetShortcut> liveShortcuts(const LiveCatalog& live);

} // namespace orvia
