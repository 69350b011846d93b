/*
 * Converts between QVariant and libmpv's mpv_node trees, in both directions. Building walks the
 * value recursively from the root; each level puts its strings, values and lists into the
 * builder's deques and links them by raw pointer. Reading goes the other way and copies everything
 * into Qt types, so the result does not depend on the node's lifetime.
 */
#include "services/mpv_node.h"

#include <QMetaType>

namespace orvia {

MpvNodeBuilder::MpvNodeBuilder(const QVariant& value)
{
    fill(m_root, value);
}

char* MpvNodeBuilder::keep(const QString& text)
{
    return m_strings.emplace_back(text.toUtf8()).data();
}

void MpvNodeBuilder::fill(mpv_node& target, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        target.format = MPV_FORMAT_FLAG;
        target.u.flag = value.toBool() ? 1 : 0;
        return;
    // The node has one integer format, so all four integer types go out as 64 bits: an Int 5
    // becomes an INT64 node of 5.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        target.format = MPV_FORMAT_INT64;
        target.u.int64 = value.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        target.format = MPV_FORMAT_DOUBLE;
        target.u.double_ = value.toDouble();
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        fillList(target, value.toList());
        return;
    case QMetaType::QVariantMap:
        fillMap(target, value.toMap());
        return;
    default:
        // Types without a case of their own, QString among them, go out as text; an invalid
        // QVariant becomes an empty node.
        if (!value.isValid()) {
            target.format = MPV_FORMAT_NONE;
            return;
        }
        target.format = MPV_FORMAT_STRING;
        target.u.string = keep(value.toString());
    }
}

void MpvNodeBuilder::fillList(mpv_node& target, const QVariantList& items)
{
    // Sized to its final length before any pointer is taken. Nested lists append to m_values
    // during the loop, which leaves this reference valid because a deque's emplace_back does not
    // move elements.
    auto& values = m_values.emplace_back(static_cast<std::size_t>(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        fill(values[static_cast<std::size_t>(i)], items[i]);
    auto& list = m_lists.emplace_back();
    list.num = static_cast<int>(items.size());
    list.values = values.data();
    list.keys = nullptr;
    target.format = MPV_FORMAT_NODE_ARRAY;
    target.u.list = &list;
}

void MpvNodeBuilder::fillMap(mpv_node& target, const QVariantMap& items)
{
    auto& values = m_values.emplace_back(static_cast<std::size_t>(items.size()));
    auto& keys = m_keys.emplace_back();
    std::size_t index = 0;
    for (auto it = items.cbegin(); it != items.cend(); ++it, ++index) {
        keys.push_back(keep(it.key()));
        fill(values[index], it.value());
    }
    auto& list = m_lists.emplace_back();
    list.num = static_cast<int>(items.size());
    list.values = values.data();
    // Taken only after the loop, since push_back may move the vector's storage while it grows.
    list.keys = keys.data();
    target.format = MPV_FORMAT_NODE_MAP;
    target.u.list = &list;
}

QVariant variantFromNode(const mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        // A qint64 makes the QVariant's type LongLong, which trackIdOf in the player tests for.
        return static_cast<qint64>(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList items;
        items.reserve(node.u.list->num);
        for (int i = 0; i < node.u.list->num; ++i)
            items.append(variantFromNode(node.u.list->values[i]));
        return items;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap items;
        for (int i = 0; i < node.u.list->num; ++i)
            items.insert(QString::fromUtf8(node.u.list->keys[i]), variantFromNode(node.u.list->values[i]));
        return items;
    }
    default:
        return {};
    }
}

} // namespace orvia
