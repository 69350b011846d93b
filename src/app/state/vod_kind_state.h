#pragma once

#include "core/library.h"
#include "services/worker.h"
#include "state/vod_items.h"
#include "state/vod_recent.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace orvia {

// What the VOD state holds of one kind (movies or series): its library, the
// load status, and the newest items computed for one value of the adult
// switch. The VOD state assigns the status through its notifier; this part
// keeps the library and its derived lists consistent. GUI thread only.
template <LibraryItem Item> class VodKindState {
public:
    static constexpr std::size_t RecentLimit = 200;

    VodKindState()
        : m_library(std::make_unique<Library<Item>>())
    {
    }
    ~VodKindState() { releaseOnWorker(std::move(m_library)); }
    VodKindState(const VodKindState&) = delete;
    VodKindState& operator=(const VodKindState&) = delete;

    // Never null.
    const Library<Item>& library() const { return *m_library; }

    // The new library takes the current hidden categories; the old one is
    // freed on a worker (a large catalogue costs its freeing thread tens of
    // milliseconds).
    void adopt(std::unique_ptr<Library<Item>> library, const QSet<QString>& hidden)
    {
        library->setHidden(hidden);
        releaseOnWorker(std::exchange(m_library, std::move(library)));
        m_recent.reset();
    }
    void clear() { adopt(std::make_unique<Library<Item>>(), {}); }

    void setHidden(const QSet<QString>& hidden)
    {
        m_library->setHidden(hidden);
        m_recent.reset();
    }
    void forgetRecent() { m_recent.reset(); }

    // The first `limit` of the newest visible items; computed once per
    // library, hidden set and adult flag.
    VodItems<Item> recent(bool showAdult, qsizetype limit) const
    {
        if (!m_recent || m_recent->showAdult != showAdult)
            m_recent = Recent { showAdult, newestFirst<Item>(m_library->all(showAdult), RecentLimit) };
        const std::vector<const Item*>& cached = m_recent->items;
        const std::size_t count = std::min(cached.size(), std::size_t(qMax<qsizetype>(limit, 0)));
        return VodItems<Item>(m_library->catalog(),
            std::vector<const Item*>(cached.begin(), cached.begin() + std::ptrdiff_t(count)));
    }

    // The items of `ids` that the library holds, in the order of `ids`.
    VodItems<Item> byIds(const QStringList& ids) const
    {
        std::vector<const Item*> found;
        for (const QString& id : ids)
            if (const Item* item = m_library->byId(id))
                found.push_back(item);
        return VodItems<Item>(m_library->catalog(), std::move(found));
    }

    bool loading = false;
    QString error;

private:
    struct Recent {
        bool showAdult = false;
        std::vector<const Item*> items;
    };

    std::unique_ptr<Library<Item>> m_library;
    mutable std::optional<Recent> m_recent;
};

} // namespace orvia
