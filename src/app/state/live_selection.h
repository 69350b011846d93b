#pragma once

#include "state/chip_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;

// What the quick chips of the category bar offer, in order: favourites,
// recently watched and new channels when there are any, then the first four
// recently opened categories (id and title); the selected one is left out.
struct QuickChipInput {
    bool hasFavorites = false;
    bool hasRecentChannels = false;
    bool hasNewChannels = false;
    QList<std::pair<QString, QString>> recentCategories;
    QString selectedId;
};
QList<ChipEntry> quickChips(const QuickChipInput& input);

// The controls around the live channel list that choose and describe the
// selection: the quick chips, the list header's texts, the sort button and
// clearing the recent channels. Reads and changes the selection held by
// AppState; keeps nothing of its own. GUI thread only.
class LiveSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    Q_PROPERTY(orvia::ChipListModel* quickChips READ quickChipModel CONSTANT FINAL)
    Q_PROPERTY(QString label READ label NOTIFY changed FINAL)
    // The channels of the selection.
    Q_PROPERTY(int count READ count NOTIFY changed FINAL)
    // "label · count", the full header's title.
    Q_PROPERTY(QString listTitle READ listTitle NOTIFY changed FINAL)
    // "Son izlediğin N kanal", the compact header's text.
    Q_PROPERTY(QString recentSummary READ recentSummary NOTIFY changed FINAL)
    // The recent channels are shown and there are some: "Temizle" is offered.
    Q_PROPERTY(bool canClearRecents READ canClearRecents NOTIFY changed FINAL)
    // The full header's sort button: not beside "Temizle", not for new channels.
    Q_PROPERTY(bool headerSorts READ headerSorts NOTIFY changed FINAL)
    Q_PROPERTY(bool sortedAz READ sortedAz NOTIFY changed FINAL)
    Q_PROPERTY(QString sortTooltip READ sortTooltip NOTIFY changed FINAL)
    Q_PROPERTY(EmptyKind emptyKind READ emptyKind NOTIFY changed FINAL)

public:
    enum class EmptyKind { NoFavorites, NoRecent, EmptyCategory };
    Q_ENUM(EmptyKind)

    explicit LiveSelection(QObject* parent = nullptr);
    ~LiveSelection() override;

    AppState* state() const { return m_state; }
    void setState(AppState* state);
    ChipListModel* quickChipModel() const { return m_quickChips.get(); }
    QString label() const;
    int count() const;
    QString listTitle() const;
    QString recentSummary() const;
    bool canClearRecents() const;
    bool headerSorts() const;
    bool sortedAz() const;
    QString sortTooltip() const;
    EmptyKind emptyKind() const;

    // Switches between the list's order and A-Z; sorted() once stored.
    Q_INVOKABLE void toggleSort();
    // After the user confirmed: the recent channels go; recentsCleared().
    Q_INVOKABLE void clearRecents();

Q_SIGNALS:
    void stateChanged();
    void changed();
    // The toast texts of the two actions.
    void sorted(const QString& message);
    void recentsCleared(const QString& message);

private:
    void refresh();
    QString categoryId() const;

    QPointer<AppState> m_state;
    std::unique_ptr<ChipListModel> m_quickChips;
};

} // namespace orvia
