#pragma once

#include <QVariant>

#include <mpv/client.h>

#include <deque>
#include <vector>

namespace orvia {

// An mpv_node tree built from a QVariant (strings, numbers, booleans, lists
// and string-keyed maps). The builder owns every byte the tree points to and
// frees it when it goes; node() stays valid as long as the builder lives.
class MpvNodeBuilder {
public:
    explicit MpvNodeBuilder(const QVariant& value);
    MpvNodeBuilder(const MpvNodeBuilder&) = delete;
    MpvNodeBuilder& operator=(const MpvNodeBuilder&) = delete;

    mpv_node* node() { return &m_root; }

private:
    void fill(mpv_node& target, const QVariant& value);
    char* keep(const QString& text);
    void fillList(mpv_node& target, const QVariantList& items);
    void fillMap(mpv_node& target, const QVariantMap& items);

    mpv_node m_root {};
    // Deques never move their elements, so the pointers in the tree stay put.
    std::deque<QByteArray> m_strings;
    std::deque<mpv_node_list> m_lists;
    std::deque<std::vector<mpv_node>> m_values;
    std::deque<std::vector<char*>> m_keys;
};

// A node filled by libmpv; frees its contents with mpv_free_node_contents.
class MpvNodeGuard {
public:
    MpvNodeGuard() = default;
    ~MpvNodeGuard() { mpv_free_node_contents(&m_node); }
    MpvNodeGuard(const MpvNodeGuard&) = delete;
    MpvNodeGuard& operator=(const MpvNodeGuard&) = delete;

    mpv_node* get() { return &m_node; }

private:
    mpv_node m_node {};
};

// The QVariant form of a node libmpv handed out (strings, numbers, flags,
// arrays as QVariantList, maps as QVariantMap); an invalid QVariant for none.
QVariant variantFromNode(const mpv_node& node);

} // namespace orvia
