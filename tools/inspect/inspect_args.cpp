#include "inspect_args.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvia::inspect {

namespace {

bool hasScheme(const QString& location)
{
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.\\-]*://"_s);
    return scheme.match(location).hasMatch();
}

bool isWebAddress(const QString& location)
{
    return location.startsWith(u"http://"_s, Qt::CaseInsensitive)
        || location.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

ParsedArgs failure(QString message)
{
    ParsedArgs result;
    result.error = std::move(message);
    return result;
}

// What the command line said, before the combinations are checked.
struct Collected {
    InspectArgs args;
    bool modeGiven = false;
    QStringList positional;
    std::optional<QString> xtreamFolder;
    std::optional<QStringList> account; // server, user name, password
    std::optional<QString> server;
    std::optional<QString> username;
    std::optional<QString> password;
};

std::optional<ParsedArgs> sourceFromCollected(Collected& c)
{
    const int sources
        = int(!c.positional.isEmpty()) + int(c.xtreamFolder.has_value()) + int(c.account.has_value());
    if (c.positional.size() > 1)
        return failure(u"Yalnızca bir dosya verilebilir."_s);
    if (sources > 1)
        return failure(
            u"Yalnızca bir kaynak verilebilir: bir dosya ya da adres, --xtream veya --xtream-account."_s);
    const bool folderOptions = c.server || c.username || c.password;
    if (folderOptions && !c.xtreamFolder)
        return failure(u"--server, --username ve --password yalnızca --xtream ile kullanılır."_s);

    InspectArgs& args = c.args;
    if (c.xtreamFolder) {
        if (!c.server || c.server->trimmed().isEmpty())
            return failure(u"--xtream için yayın adreslerini kuracak --server gerekli."_s);
        args.sourceKind = SourceKind::xtreamFolder;
        args.location = *c.xtreamFolder;
        args.server = *c.server;
        args.username = c.username.value_or(QString());
        args.password = c.password.value_or(QString());
        return std::nullopt;
    }
    if (c.account) {
        args.sourceKind = SourceKind::xtreamAccount;
        args.server = (*c.account)[0];
        args.username = (*c.account)[1];
        args.password = (*c.account)[2];
        return std::nullopt;
    }
    if (c.positional.isEmpty() || c.positional.first().isEmpty())
        return failure(u"Okunacak bir dosya gerekli."_s);
    args.location = c.positional.first();
    if (isWebAddress(args.location))
        args.sourceKind = SourceKind::url;
    else if (hasScheme(args.location))
        return failure(u"Yalnızca http:// ve https:// adresleri okunabilir."_s);
    return std::nullopt;
}

} // namespace

QString inspectUsage()
{
    return u"Kullanım: orvia-inspect [--search SORGU | --stats] KAYNAK\n"
           "  KAYNAK:\n"
           "  DOSYA                       okunacak M3U dosyası\n"
           "  ADRES                       http:// veya https:// ile indirilecek M3U listesi\n"
           "  --xtream KLASÖR --server SUNUCU [--username AD] [--password ŞİFRE]\n"
           "                              kaydedilmiş Xtream yanıtları (get_live_streams.json ...)\n"
           "  --xtream-account SUNUCU AD ŞİFRE\n"
           "                              bir Xtream hesabını sunucudan yükler\n"
           "  --search SORGU              yalnızca arama sonuçlarını puanlarıyla yazar\n"
           "  --stats                     yalnızca sayıları ve okuma süresini yazar\n"_s;
}

ParsedArgs parseInspectArgs(const QStringList& arguments)
{
    Collected c;
    bool optionsEnded = false;
    const auto valueAfter = [&](qsizetype& i) -> std::optional<QString> {
        if (i + 1 >= arguments.size())
            return std::nullopt;
        return arguments[++i];
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith(u'-') || argument.size() == 1) {
            c.positional.append(argument);
            continue;
        }
        if (argument == u"--"_s) {
            optionsEnded = true;
        } else if (argument == u"--help"_s || argument == u"-h"_s) {
            ParsedArgs result;
            result.help = true;
            return result;
        } else if (argument == u"--search"_s || argument == u"--stats"_s) {
            if (c.modeGiven)
                return failure(u"--search ve --stats birlikte kullanılamaz."_s);
            c.modeGiven = true;
            if (argument == u"--stats"_s) {
                c.args.mode = Mode::stats;
                continue;
            }
            const std::optional<QString> query = valueAfter(i);
            if (!query)
                return failure(u"--search için bir sorgu gerekli."_s);
            c.args.mode = Mode::search;
            c.args.query = *query;
        } else if (argument == u"--xtream"_s) {
            c.xtreamFolder = valueAfter(i);
            if (!c.xtreamFolder)
                return failure(u"--xtream için bir klasör gerekli."_s);
        } else if (argument == u"--xtream-account"_s) {
            if (i + 3 >= arguments.size())
                return failure(u"--xtream-account için sunucu, kullanıcı adı ve şifre gerekli."_s);
            c.account = arguments.mid(i + 1, 3);
            i += 3;
        } else if (argument == u"--server"_s || argument == u"--username"_s || argument == u"--password"_s) {
            std::optional<QString> value = valueAfter(i);
            if (!value)
                return failure(u"%1 için bir değer gerekli."_s.arg(argument));
            (argument == u"--server"_s            ? c.server
                    : argument == u"--username"_s ? c.username
                                                  : c.password)
                = std::move(value);
        } else {
            return failure(u"Bilinmeyen seçenek: %1"_s.arg(argument));
        }
    }
    if (std::optional<ParsedArgs> error = sourceFromCollected(c))
        return std::move(*error);
    ParsedArgs result;
    result.args = std::move(c.args);
    return result;
}

} // namespace orvia::inspect
