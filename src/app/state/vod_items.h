#pragma once

#include "core/models.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <span>
#include <vector>

namespace orvia {

// Movies or series of a VOD view, in the view's order. It holds the catalogue
// its records belong to, so it stays readable after the VOD state has moved on
// to a new library. Cheap to move; copying copies the pointers.
template <LibraryItem Item> class VodItems {
public:
    VodItems() = default;
    VodItems(Catalog<Item> owner, std::vector<const Item*> items)
        : m_owner(std::move(owner))
        , m_items(std::move(items))
    {
    }

    std::span<const Item* const> items() const { return m_items; }
    qsizetype size() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const Item& at(qsizetype i) const { return *m_items[std::size_t(i)]; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    QStringList ids() const
    {
        QStringList result;
        result.reserve(size());
        for (const Item* item : m_items)
            result.append(item->id());
        return result;
    }

private:
    Catalog<Item> m_owner;
    std::vector<const Item*> m_items;
};

} // namespace orvia
