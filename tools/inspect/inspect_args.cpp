#include "inspect_args.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvia::inspect {

namespace {

bool looksLikeUrl(const QString& location)
{
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.\\-]*://"_s);
    return scheme.match(location).hasMatch();
}

ParsedArgs failure(QString message)
{
    ParsedArgs result;
    result.error = std::move(message);
    return result;
}

} // namespace

QString inspectUsage()
{
    return u"Kullanım: orvia-inspect [--search SORGU | --stats] DOSYA\n"
           "  DOSYA              okunacak M3U listesi\n"
           "  --search SORGU     yalnızca arama sonuçlarını puanlarıyla yazar\n"
           "  --stats            yalnızca sayıları ve ayrıştırma süresini yazar\n"_s;
}

ParsedArgs parseInspectArgs(const QStringList& arguments)
{
    InspectArgs args;
    bool modeGiven = false;
    std::optional<QString> location;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            if (argument == u"--"_s) {
                optionsEnded = true;
                continue;
            }
            if (argument == u"--help"_s || argument == u"-h"_s) {
                ParsedArgs result;
                result.help = true;
                return result;
            }
            const bool search = argument == u"--search"_s;
            if (!search && argument != u"--stats"_s)
                return failure(u"Bilinmeyen seçenek: %1"_s.arg(argument));
            if (modeGiven)
                return failure(u"--search ve --stats birlikte kullanılamaz."_s);
            modeGiven = true;
            if (search) {
                if (i + 1 >= arguments.size())
                    return failure(u"--search için bir sorgu gerekli."_s);
                args.mode = Mode::search;
                args.query = arguments[++i];
            } else {
                args.mode = Mode::stats;
            }
            continue;
        }
        if (location)
            return failure(u"Yalnızca bir dosya verilebilir."_s);
        location = argument;
    }
    if (!location || location->isEmpty())
        return failure(u"Okunacak bir dosya gerekli."_s);
    args.location = *location;
    args.sourceKind = looksLikeUrl(*location) ? SourceKind::url : SourceKind::file;
    ParsedArgs result;
    result.args = std::move(args);
    return result;
}

} // namespace orvia::inspect
