/*
 * Builds Turkish display texts for live channels and switches their sort value, using the
 * arguments alone.
 */
#include "core/live_labels.h"

namespace orvia {

using namespace Qt::StringLiterals;

QString channelResultsTitle(qsizetype count, qsizetype limit)
{
    // Equality already adds the plus: 300 of 300 gives "300+", 299 gives "299".
    return u"KANALLAR · "_s + (count >= limit ? QString::number(limit) + u'+' : QString::number(count));
}

QString categoryChipLabel(const std::optional<QString>& group, const QString& title, int count)
{
    // A present but empty group still puts the separator before the title.
    const QString name = group ? *group + u" · "_s + title : title;
    return name + u"  "_s + QString::number(count);
}

QString noResultsText(const QString& trimmedQuery)
{
    return u'"' + trimmedQuery + u"\" için sonuç yok"_s;
}

QString liveSortLabel(const QString& value)
{
    return value == u"az"_s ? u"A-Z"_s : u"Liste sırası"_s;
}

QString nextLiveSort(const QString& value)
{
    // An unknown value goes to "az" first, then to "default".
    return value == u"az"_s ? u"default"_s : u"az"_s;
}

} // namespace orvia
