#pragma once

#include "state/channel_list_model.h"
#include "state/chip_list_model.h"
#include "state/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;

// The live screen's search: the field's text, the query in effect 250 ms
// after the last keystroke (at once when the field is emptied), and what the
// results show for it: the first recent channels for an empty query, else
// the categories and the ranked channels found. GUI thread only.
class LiveSearch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged FINAL)
    Q_PROPERTY(View view READ view NOTIFY resultsChanged FINAL)
    Q_PROPERTY(orvia::ChannelListModel* recent READ recent NOTIFY stateChanged FINAL)
    Q_PROPERTY(orvia::ChannelListModel* channels READ channels NOTIFY stateChanged FINAL)
    Q_PROPERTY(orvia::ChipListModel* categories READ categories CONSTANT FINAL)
    Q_PROPERTY(QString channelsTitle READ channelsTitle NOTIFY resultsChanged FINAL)
    Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY resultsChanged FINAL)

public:
    static constexpr std::chrono::milliseconds Debounce { 250 };
    static constexpr int RecentShown = 8;

    enum class View {
        Recent, // the recent channels for an empty query
        NoRecent, // an empty query and nothing watched yet
        Results, // categories and channels found
        NoResults, // a query that found nothing
    };
    Q_ENUM(View)

    // On Clock::forFlows().
    explicit LiveSearch(QObject* parent = nullptr);
    LiveSearch(std::shared_ptr<Clock> clock, QObject* parent);
    ~LiveSearch() override;

    AppState* state() const { return m_state; }
    void setState(AppState* state);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QString& query() const { return m_query; }
    View view() const { return m_view; }
    ChannelListModel* recent() const { return m_recent.get(); }
    ChannelListModel* channels() const { return m_channels.get(); }
    ChipListModel* categories() const { return m_categories.get(); }
    const QString& channelsTitle() const { return m_channelsTitle; }
    const QString& noResultsText() const { return m_noResultsText; }

    // Shows the category and ends the search.
    Q_INVOKABLE void chooseCategory(const QString& categoryId);
    Q_INVOKABLE void clear() { setText(QString()); }

Q_SIGNALS:
    void stateChanged();
    void textChanged();
    void queryChanged();
    void resultsChanged();
    // The catalogue was searched for the query (once per query in effect).
    void searched();

private:
    void setQuery(const QString& query);
    void update();
    void onLiveChanged();

    QPointer<AppState> m_state;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<ClockTimer> m_debounce;
    std::unique_ptr<ChannelListModel> m_recent;
    std::unique_ptr<ChannelListModel> m_channels;
    std::unique_ptr<ChipListModel> m_categories;
    QString m_text;
    QString m_query;
    View m_view = View::NoRecent;
    QString m_channelsTitle;
    QString m_noResultsText;
};

} // namespace orvia
