#pragma once

#include <QString>

#include <optional>

namespace orvia {

// The title over the channels found: "KANALLAR · N", "KANALLAR · 300+" once
// the search's limit is reached.
QString channelResultsTitle(qsizetype count, qsizetype limit);
// A found category's chip: "group · title", then two blanks and its count.
QString categoryChipLabel(const std::optional<QString>& group, const QString& title, int count);
// The search found nothing: the query in double quotes and " için sonuç yok".
QString noResultsText(const QString& trimmedQuery);
// The label of a live sort value: "A-Z" for "az", else "Liste sırası".
QString liveSortLabel(const QString& value);
// The other live sort value: "default" after "az", else "az".
QString nextLiveSort(const QString& value);

} // namespace orvia
