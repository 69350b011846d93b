#pragma once

#include "core/vod_browser_body.h"
#include "core/vod_selection.h"
#include "state/chip_list_model.h"
#include "state/clock.h"
#include "state/poster_list_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

Q_MOC_INCLUDE("state/app_state.h")
Q_MOC_INCLUDE("state/vod_state.h")
Q_MOC_INCLUDE("state/library_sheet_flow.h")

namespace orvia {

class AppState;
class LibrarySheetFlow;
class VodState;

// The context menu of one poster, as the browser offers it.
class VodItemMenu {
    Q_GADGET
    QML_VALUE_TYPE(vodItemMenu)
    Q_PROPERTY(QString itemId MEMBER itemId FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(bool favorite MEMBER favorite FINAL)
    // A resumable entry that was not dismissed: "\"Devam et\"ten kaldır" is offered.
    Q_PROPERTY(bool canDismiss MEMBER canDismiss FINAL)

public:
    QString itemId;
    QString title;
    bool favorite = false;
    bool canDismiss = false;
};

// What one VOD browser screen (movies or series) shows: the body, the search
// with its 250 ms debounce, the selection with its category button and
// shortcut chips, the items of the selection as posters, the search results,
// the sort order and the poster menu's actions. It rebuilds whenever the VOD
// state or the application state notifies. One per screen, made by QML; GUI
// thread only.
class VodBrowserFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(orvia::AppState* appState READ appState WRITE setAppState NOTIFY sourcesChanged REQUIRED FINAL)
    Q_PROPERTY(orvia::VodState* vodState READ vodState WRITE setVodState NOTIFY sourcesChanged REQUIRED FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged FINAL)
    // The screen reports the search field's focus here.
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchingChanged FINAL)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged FINAL)
    Q_PROPERTY(QString selectionKey READ selectionKey NOTIFY selectionChanged FINAL)

    Q_PROPERTY(Body body READ body NOTIFY rebuilt FINAL)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool titleSpinner READ titleSpinner NOTIFY rebuilt FINAL)
    // The body's message: the Xtream-only text, the problem text or the empty-library text.
    Q_PROPERTY(QString messageText READ messageText NOTIFY rebuilt FINAL)
    Q_PROPERTY(bool listExpired READ listExpired NOTIFY rebuilt FINAL)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY rebuilt FINAL)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY rebuilt FINAL)
    Q_PROPERTY(int categoryCount READ categoryCount NOTIFY rebuilt FINAL)
    Q_PROPERTY(orvia::ChipListModel* shortcuts READ shortcuts CONSTANT FINAL)
    Q_PROPERTY(orvia::PosterListModel* items READ items CONSTANT FINAL)
    Q_PROPERTY(QString emptySelectionText READ emptySelectionText NOTIFY rebuilt FINAL)

    Q_PROPERTY(SearchView searchView READ searchView NOTIFY rebuilt FINAL)
    Q_PROPERTY(QString searchMessage READ searchMessage NOTIFY rebuilt FINAL)
    Q_PROPERTY(orvia::ChipListModel* foundCategories READ foundCategories CONSTANT FINAL)
    Q_PROPERTY(orvia::PosterListModel* foundItems READ foundItems CONSTANT FINAL)

    Q_PROPERTY(QString sortMode READ sortMode NOTIFY rebuilt FINAL)
    Q_PROPERTY(QString sortTooltip READ sortTooltip NOTIFY rebuilt FINAL)
    Q_PROPERTY(QStringList sortValues READ sortValues CONSTANT FINAL)

public:
    static constexpr std::chrono::milliseconds Debounce { 250 };
    static constexpr qsizetype RecentShown = 200;

    enum class Kind { Movies, Series };
    Q_ENUM(Kind)
    enum class Body { XtreamOnly, Loading, Problem, EmptyLibrary, Browser };
    Q_ENUM(Body)
    enum class SearchView { EmptyQuery, NoResults, Results };
    Q_ENUM(SearchView)

    // On Clock::forFlows().
    explicit VodBrowserFlow(QObject* parent = nullptr);
    VodBrowserFlow(std::shared_ptr<Clock> clock, QObject* parent);
    ~VodBrowserFlow() override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    AppState* appState() const { return m_app; }
    void setAppState(AppState* app);
    VodState* vodState() const { return m_vod; }
    void setVodState(VodState* vod);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QString& query() const { return m_query; }
    bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);
    bool searching() const { return m_searchFocused || !m_text.isEmpty(); }
    const QString& selectionKey() const { return m_selectionKey; }

    Body body() const { return m_body; }
    QString title() const;
    bool titleSpinner() const { return m_titleSpinner; }
    const QString& messageText() const { return m_messageText; }
    bool listExpired() const { return m_listExpired; }
    const QString& searchHint() const { return m_searchHint; }
    const QString& categoryLabel() const { return m_categoryLabel; }
    int categoryCount() const { return m_categoryCount; }
    ChipListModel* shortcuts() const { return m_shortcuts.get(); }
    PosterListModel* items() const { return m_items.get(); }
    QString emptySelectionText() const;
    SearchView searchView() const { return m_searchView; }
    const QString& searchMessage() const { return m_searchMessage; }
    ChipListModel* foundCategories() const { return m_foundCategories.get(); }
    PosterListModel* foundItems() const { return m_foundItems.get(); }
    QString sortMode() const;
    QString sortTooltip() const;
    QStringList sortValues() const;

    // A shortcut chip's or the category sheet's key.
    Q_INVOKABLE void select(const QString& key);
    // A found category: shows its grid and empties the search field (the
    // screen takes the focus away).
    Q_INVOKABLE void chooseCategory(const QString& categoryId);
    Q_INVOKABLE void clearSearch() { setText(QString()); }
    Q_INVOKABLE QString sortLabel(const QString& value) const;
    // Stores the mode, then computes the selection anew in it.
    Q_INVOKABLE void setSort(const QString& value);
    QCoro::Task<> applySort(QString value);
    // Fills the category sheet: the library's groups, the selection and the
    // "__all", "__fav" and "__new" shortcuts with their counts.
    Q_INVOKABLE void fillSheet(orvia::LibrarySheetFlow* sheet) const;

    // The grid's scroll position for the selection shown now, kept while the
    // screen lives; NaN for a selection not scrolled yet.
    Q_INVOKABLE void rememberScroll(double contentY) { m_scrollPositions.insert(m_selectionKey, contentY); }
    Q_INVOKABLE double rememberedScroll() const;

    Q_INVOKABLE int gridColumns(double width) const;
    Q_INVOKABLE double gridCellWidth(double width, int columns) const;

    Q_INVOKABLE orvia::VodItemMenu menuFor(const QString& itemId) const;
    // The toast text.
    Q_INVOKABLE QString toggleFavorite(const QString& itemId);
    // Dismisses the item's entry without waiting for the write; the toast text.
    Q_INVOKABLE QString dismissProgress(const QString& itemId);
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void kindChanged();
    void sourcesChanged();
    void textChanged();
    void queryChanged();
    void searchingChanged();
    void selectionChanged();
    void rebuilt();
    // The sort mode is stored and the grid shows it.
    void sorted();

private:
    template <VodItem Item> void rebuildKind(const Library<Item>& library);
    template <VodItem Item>
    VodSelectionSources<Item> sourcesOf(const Library<Item>& library,
        const std::vector<const Item*>& favorites, const std::vector<const Item*>& recent,
        const QList<ProgressEntry>& entries) const;
    template <VodItem Item> std::vector<PosterEntry> postersOf(std::span<const Item* const> items) const;
    template <VodItem Item> PosterEntry posterOf(const Item& item) const;
    template <VodItem Item> friend class VodPosterSource;
    template <VodItem Item> void rebuildSearch(const Library<Item>& library);
    std::optional<ProgressEntry> entryOf(const QString& itemId) const;
    void setQuery(const QString& query);
    void rebuild();
    VodKind vodKind() const { return m_kind == Kind::Movies ? VodKind::movies : VodKind::series; }
    bool showAdult() const;

    QPointer<AppState> m_app;
    QPointer<VodState> m_vod;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<ClockTimer> m_debounce;
    std::unique_ptr<ChipListModel> m_shortcuts;
    std::unique_ptr<PosterListModel> m_items;
    std::unique_ptr<ChipListModel> m_foundCategories;
    std::unique_ptr<PosterListModel> m_foundItems;
    VodSelectionCache<Movie> m_movieCache;
    VodSelectionCache<Series> m_seriesCache;
    Kind m_kind = Kind::Movies;
    QString m_text;
    QString m_query;
    bool m_searchFocused = false;
    QString m_selectionKey = VodAllKey.toString();
    Body m_body = Body::XtreamOnly;
    bool m_titleSpinner = false;
    QString m_messageText;
    bool m_listExpired = false;
    QString m_searchHint;
    QString m_categoryLabel;
    int m_categoryCount = 0;
    SearchView m_searchView = SearchView::EmptyQuery;
    QHash<QString, double> m_scrollPositions;
    // What the grid's rows were last made from: the kind, the catalogue and
    // the selection's signature. Rows of a large selection are costly, so a
    // rebuild that changes none of these (nor the progress) keeps them.
    QString m_rowsMadeFrom;
    bool m_progressChanged = true;
    QString m_searchMessage;
};

} // namespace orvia
