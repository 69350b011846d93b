/*
 * Turns the command line into a complete InspectArgs, a help request or a Turkish error message.
 * parseInspectArgs walks the arguments once and gathers them in a Collected, failing at once on an
 * unknown option or a missing value. sourceFromCollected runs after the walk, when the order of
 * the options no longer matters, checks that one source was named and fills in its fields. The
 * environment password is handed in by the caller and affects both steps: how many values
 * --xtream-account takes, and what is used when the command line gives no password.
 */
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

// What the tool takes as an option; with the password in the environment,
// these end the values of --xtream-account where its password would be.
bool isOption(const QString& argument)
{
    static const QStringList options { u"--"_s, u"--help"_s, u"-h"_s, u"--search"_s, u"--stats"_s,
        u"--xtream"_s, u"--xtream-account"_s, u"--server"_s, u"--username"_s, u"--password"_s };
    // Compares the whole argument, so a password such as "-abc" is not mistaken for an option. An
    // option added to the parser has to be added to this list too, or --xtream-account would take
    // it as the password.
    return options.contains(argument);
}

ParsedArgs failure(QString message)
{
    // Leaving args absent and help false is what marks the result as an error for the caller.
    ParsedArgs result;
    result.error = std::move(message);
    return result;
}

// What the command line said, before the combinations are checked.
struct Collected {
    InspectArgs args;
    // Set by the first --search or --stats; a second one is refused, even if it repeats the first.
    bool modeGiven = false;
    QStringList positional;
    // The optionals tell "not given" from "given but empty", which the later checks rely on.
    std::optional<QString> xtreamFolder;
    std::optional<QStringList> account; // server, user name and, unless in the environment, password
    std::optional<QString> server;
    std::optional<QString> username;
    std::optional<QString> password;
};

// Returns the failure, or nothing when the source is valid; in that case c.args has been completed
// in place.
std::optional<ParsedArgs> sourceFromCollected(Collected& c, const std::optional<QString>& environmentPassword)
{
    // Counts kinds of source, with positional arguments as one kind however many there are. "a.m3u
    // b.m3u" therefore counts 1 and needs the size check below, while "a.m3u --xtream dir" counts
    // 2.
    const int sources
        = int(!c.positional.isEmpty()) + int(c.xtreamFolder.has_value()) + int(c.account.has_value());
    if (c.positional.size() > 1)
        return failure(u"Yalnızca bir dosya verilebilir."_s);
    if (sources > 1)
        return failure(
            u"Yalnızca bir kaynak verilebilir: bir dosya ya da adres, --xtream veya --xtream-account."_s);
    // These are refused with --xtream-account as well, since that option carries its server, user
    // name and password as its own values.
    const bool folderOptions = c.server || c.username || c.password;
    if (folderOptions && !c.xtreamFolder)
        return failure(u"--server, --username ve --password yalnızca --xtream ile kullanılır."_s);

    InspectArgs& args = c.args;
    if (c.xtreamFolder) {
        // A server of blanks only counts as missing; an accepted one is stored untrimmed.
        if (!c.server || c.server->trimmed().isEmpty())
            return failure(u"--xtream için yayın adreslerini kuracak --server gerekli."_s);
        args.sourceKind = SourceKind::xtreamFolder;
        args.location = *c.xtreamFolder;
        args.server = *c.server;
        args.username = c.username.value_or(QString());
        // Only presence is tested, so an empty --password given on the command line still wins
        // over the environment.
        args.password = c.password.value_or(environmentPassword.value_or(QString()));
        return std::nullopt;
    }
    if (c.account) {
        args.sourceKind = SourceKind::xtreamAccount;
        args.server = (*c.account)[0];
        args.username = (*c.account)[1];
        // The parser lets a list of two through only when the environment has a password, and it
        // stores no fewer than two values, so the indexes are in range.
        args.password = c.account->size() > 2 ? (*c.account)[2] : environmentPassword.value_or(QString());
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
           "  --xtream-account SUNUCU AD [ŞİFRE]\n"
           "                              bir Xtream hesabını sunucudan yükler\n"
           "  --search SORGU              yalnızca arama sonuçlarını puanlarıyla yazar\n"
           "  --stats                     yalnızca sayıları ve okuma süresini yazar\n"
           "  ORTAM:\n"
           "  ORVIA_XTREAM_PASSWORD       komut satırında verilmeyen Xtream şifresi (--xtream ve\n"
           "                              --xtream-account için). Komut satırı makinedeki diğer\n"
           "                              kullanıcılara görünür, ortam değişkeni görünmez; ikisi de\n"
           "                              verilirse komut satırındaki kullanılır.\n"_s;
}

// The first problem met decides the result. --help returns as soon as it is reached, so mistakes
// after it are ignored but an earlier one is still reported.
ParsedArgs parseInspectArgs(const QStringList& arguments, const std::optional<QString>& environmentPassword)
{
    Collected c;
    bool optionsEnded = false;
    // Moves i onto the value, so the loop's own increment then steps past it. The value is taken
    // whatever it looks like: "--search --stats" searches for the text "--stats".
    const auto valueAfter = [&](qsizetype& i) -> std::optional<QString> {
        if (i + 1 >= arguments.size())
            return std::nullopt;
        return arguments[++i];
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" and an empty argument count as positional, as does everything after "--"; "--
        // -list.m3u" names a file that begins with a dash.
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
            // Without the password in the environment the third value is
            // always the password, whatever it looks like, as it always was.
            const bool passwordFollows
                = i + 3 < arguments.size() && (!environmentPassword || !isOption(arguments[i + 3]));
            // With the password in the environment, "--xtream-account S U --stats" takes two
            // values and leaves --stats for the next round, while "--xtream-account S U x" takes x
            // as the password.
            const qsizetype values = passwordFollows ? 3 : 2;
            if (i + 2 >= arguments.size() || (values == 2 && !environmentPassword))
                return failure(u"--xtream-account için sunucu, kullanıcı adı ve şifre gerekli (şifre "
                               "ORVIA_XTREAM_PASSWORD ortam değişkeniyle de verilebilir)."_s);
            c.account = arguments.mid(i + 1, values);
            // Stops on the last value taken; the loop's increment does the rest.
            i += values;
        } else if (argument == u"--server"_s || argument == u"--username"_s || argument == u"--password"_s) {
            // The three options differ only in the field that receives the value, and a repeated
            // option replaces its earlier value.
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
    if (std::optional<ParsedArgs> error = sourceFromCollected(c, environmentPassword))
        return std::move(*error);
    ParsedArgs result;
    result.args = std::move(c.args);
    return result;
}

} // namespace orvia::inspect
