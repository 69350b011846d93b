/*
 * Turns the command line into a ProviderOptions value or a message for the user. parseOptions
 * starts from the struct's defaults plus a computed media folder, then lets each argument
 * overwrite one field, so a repeated option keeps its last value. Parsing stops at the first
 * problem or at a help request. Numbers pass through a range check before they are stored; the two
 * settings that may not be empty are tested after the loop.
 */
#include "provider_options.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace orvia::provider {

namespace {

QString defaultMediaDir()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // An unset variable and one set to nothing both fall back to the home folder, as ":-" does in
    // the shell form shown by usageText().
    if (cache.isEmpty())
        cache = QDir::homePath() + u"/.cache"_s;
    return cache + u"/orvia-provider"_s;
}

// Both limits are inclusive. On failure `out` keeps its old value; text that is no number and
// numbers too large for int fail alike through `ok`.
bool readNumber(const char* text, int minimum, int maximum, int& out)
{
    bool ok = false;
    const int value = QString::fromLocal8Bit(text).toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

} // namespace

const char* usageText()
{
    return "usage: orvia-provider [--host ADDRESS] [--port PORT] [--media-dir DIR] [--catalogue N]\n"
           "                      [--username USER] [--password PASS] [--stall-after SECONDS]\n"
           "                      [--prepare-only]\n"
           "A local IPTV provider (M3U and Xtream API) with generated test streams.\n"
           "  --host         address to listen on (default 127.0.0.1)\n"
           "  --port         port (default 8790; 0 picks a free one)\n"
           "  --media-dir    where the generated media is kept\n"
           "                 (default ${XDG_CACHE_HOME:-~/.cache}/orvia-provider)\n"
           "  --catalogue N  also serve /catalogue.m3u, a generated list of N entries\n"
           "  --username, --password  the demo account (default demo / demo)\n"
           "  --stall-after  seconds after which the stalling channel stops (default 20)\n"
           "  --prepare-only make the media and end\n";
}

OptionsResult parseOptions(int argc, char** argv)
{
    ProviderOptions options;
    options.mediaDir = defaultMediaDir();
    for (int i = 1; i < argc; ++i) {
        const QByteArray flag(argv[i]);
        // Returns at once, so arguments after the help flag are not looked at, while an error
        // before it is reported instead.
        if (flag == "--help" || flag == "-h")
            return { std::nullopt, QString(), true };
        if (flag == "--prepare-only") {
            options.prepareOnly = true;
            continue;
        }
        if (i + 1 >= argc)
            return { std::nullopt, u"%1 needs a value"_s.arg(QString::fromLocal8Bit(flag)) };
        // Takes the next argument whatever it looks like: "--port --host" reads "--host" as the
        // port and ends as an invalid value.
        const char* value = argv[++i];
        bool valid = true;
        if (flag == "--host")
            options.host = QString::fromLocal8Bit(value);
        else if (flag == "--port")
            valid = readNumber(value, 0, 65535, options.port);
        else if (flag == "--media-dir")
            options.mediaDir = QString::fromLocal8Bit(value);
        else if (flag == "--catalogue")
            valid = readNumber(value, 0, 5'000'000, options.catalogueEntries);
        else if (flag == "--username")
            options.username = QString::fromLocal8Bit(value);
        else if (flag == "--password")
            options.password = QString::fromLocal8Bit(value);
        else if (flag == "--stall-after")
            valid = readNumber(value, 1, 86'400, options.stallAfterSeconds);
        else
            return { std::nullopt, u"unknown option "_s + QString::fromLocal8Bit(flag) };
        if (!valid)
            return { std::nullopt,
                u"invalid value for %1: %2"_s.arg(
                    QString::fromLocal8Bit(flag), QString::fromLocal8Bit(value)) };
    }
    // Tested after the loop because a later argument may still replace an empty value.
    if (options.host.isEmpty() || options.mediaDir.isEmpty())
        return { std::nullopt, u"--host and --media-dir must not be empty"_s };
    return { options };
}

} // namespace orvia::provider
