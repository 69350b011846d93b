#pragma once

#include "core/library.h"
#include "core/models.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <span>
#include <vector>

namespace orvia {

class LibraryPrefs;

// Channels of a view of the live catalogue, in the view's order. It holds the
// catalogue its records belong to, so it stays readable after the state has
// moved on to another catalogue. Cheap to copy.
class ChannelList {
public:
    ChannelList() = default;
    ChannelList(Catalog<Channel> owner, std::shared_ptr<const std::vector<const Channel*>> items)
        : m_owner(std::move(owner))
        , m_items(std::move(items))
    {
    }

    std::span<const Channel* const> items() const
    {
        return m_items ? std::span<const Channel* const>(*m_items) : std::span<const Channel* const>();
    }
    qsizetype size() const { return m_items ? qsizetype(m_items->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const Channel& at(qsizetype i) const { return *(*m_items)[std::size_t(i)]; }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }
    QStringList ids() const;
    // The first n channels (all of them when there are fewer).
    ChannelList first(qsizetype n) const
    {
        if (n >= size())
            return *this;
        auto items = std::make_shared<std::vector<const Channel*>>(m_items->begin(), m_items->begin() + n);
        return ChannelList(m_owner, std::move(items));
    }
    // Whether both hand out the very same stored list (a cached A-to-Z list).
    bool sameStorageAs(const ChannelList& other) const { return m_items && m_items == other.m_items; }

private:
    Catalog<Channel> m_owner;
    std::shared_ptr<const std::vector<const Channel*>> m_items;
};

// The live catalogue of the active playlist with what the live screens show of
// it: indexes, the rules for hidden and adult categories, the selection with
// its pseudo-categories, sorted lists, favourites, recents, search and
// grouping. Holds the per-playlist preferences and writes its changes there
// without waiting (writes are skipped until preferences are given).
//
// Every change a screen can see is announced with changed().
//
// Category pointers point into the current catalogue and stay valid until the
// next setCatalog. Not thread-safe; GUI thread only.
class LiveCatalog : public QObject {
    Q_OBJECT

public:
    static inline const QString AllId = QStringLiteral("__all");
    static inline const QString FavoritesId = QStringLiteral("__fav");
    static inline const QString RecentId = QStringLiteral("__recent");
    static inline const QString NewId = QStringLiteral("__new");
    static constexpr std::size_t NewChannelLimit = 200;
    static constexpr std::size_t CategorySearchLimit = 12;

    explicit LiveCatalog(QObject* parent = nullptr);
    ~LiveCatalog() override;

    static bool isSpecialId(QStringView id) { return id.startsWith(u"__"); }

    // The lists of one playlist (loadPrefs): favourites, recents, hidden
    // categories and the adult switch are read from them. Nothing else changes.
    void usePrefs(std::unique_ptr<LibraryPrefs> prefs);
    LibraryPrefs* prefs() const { return m_prefs.get(); }

    // Indexes a catalogue (indexCatalog) and recounts. The selection is kept.
    void setCatalog(Catalog<Channel> catalog);
    // The same with an index built elsewhere (on a worker, for a large catalogue).
    void setLibrary(std::unique_ptr<Library<Channel>> library);
    const Catalog<Channel>& catalog() const { return m_library->catalog(); }
    const Library<Channel>& library() const { return *m_library; }
    qsizetype channelCount() const { return m_library->length(); }

    // The live sort order is A to Z ("az"); a change empties the sorted lists.
    void setSortedAz(bool az);
    bool sortedAz() const { return m_sortedAz; }

    // ---- state
    const QString& categoryId() const { return m_categoryId; }
    const QStringList& favoriteIds() const { return m_favoriteIds; }
    const QStringList& recentChannelIds() const { return m_recentChannelIds; }
    const QStringList& recentCategoryIds() const { return m_recentCategoryIds; }
    // In the order the categories were hidden.
    const QStringList& hiddenIds() const { return m_hiddenIds; }
    bool showAdult() const { return m_showAdult; }
    qsizetype visibleCount() const { return m_visibleCount; }

    // ---- views
    bool categoryVisible(const Category& category) const;
    bool channelVisible(const Channel& channel) const;
    std::vector<const Category*> visibleCategories() const;
    std::vector<const Category*> hiddenCategories() const;
    ChannelList visibleChannels() const;
    // Every channel of the catalogue in its own order, hidden and adult
    // categories included.
    ChannelList allChannels() const;
    ChannelList favoriteChannels() const;
    ChannelList recentChannels() const;
    ChannelList newChannels() const;
    bool hasNewChannels() const { return !newChannels().isEmpty(); }
    std::vector<const Category*> recentCategories() const;
    std::vector<CategoryGroup> groupedCategories() const;
    QString selectionLabel() const;
    const Category* categoryById(const QString& id) const { return m_library->category(id); }
    const Category* categoryOf(const Channel& channel) const
    {
        return categoryById(channel.categoryId().toQString());
    }
    const Channel* channelById(QStringView id) const { return m_library->byId(id); }
    bool isFavorite(const Channel& channel) const { return m_favoriteIds.contains(channel.id()); }
    ChannelList search(QStringView query) const;
    std::vector<const Category*> searchCategories(QStringView query) const;

    // ---- operations
    void selectCategory(const QString& id);
    // Makes "__all" the selection without recording it anywhere.
    void resetSelection();
    void rememberChannel(const QString& channelId);
    // The new favourite flag.
    bool toggleFavorite(const QString& channelId);
    void clearRecentChannels();
    void removeRecentChannel(const QString& channelId);
    void removeRecentCategory(const QString& categoryId);
    void setCategoryHidden(const QString& categoryId, bool hidden);
    void setCategoriesHidden(const QStringList& categoryIds, bool hidden);
    void setShowAdult(bool show);

Q_SIGNALS:
    void changed();

private:
    using Cached = std::shared_ptr<const std::vector<const Channel*>>;

    void recount();
    void write(QCoro::Task<> task);
    ChannelList listOf(std::vector<const Channel*> channels) const;
    ChannelList byIds(const QStringList& ids) const;
    // The producer's list, or its A-to-Z copy cached under key.
    template <class Producer> ChannelList sorted(const QString& key, Producer producer) const;
    void writeHidden();

    std::unique_ptr<Library<Channel>> m_library;
    std::unique_ptr<LibraryPrefs> m_prefs;
    QString m_categoryId = AllId;
    QStringList m_favoriteIds;
    QStringList m_recentChannelIds;
    QStringList m_recentCategoryIds;
    QStringList m_hiddenIds;
    QSet<QString> m_hiddenSet;
    bool m_showAdult = false;
    bool m_sortedAz = false;
    qsizetype m_visibleCount = 0;
    mutable QHash<QString, Cached> m_sortedCache;
    mutable Cached m_newChannelsCache;
};

} // namespace orvia
