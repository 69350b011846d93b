/*
 * Builds the settings from defaults, then environment variables, then command line flags, each
 * layer overwriting the one before. Both sources go through apply(), which picks the field by flag
 * name and checks the value's range, so a setting has the same rules wherever it comes from. The
 * first bad value ends the parse with an error text and no settings. The rule that joins two
 * settings, certificate and key, is checked last, on the merged result.
 */
#include "settings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace orvia::companion {

namespace {

// The whole text must be a number within low to high, both included. Empty text, a leading space
// or +, trailing characters as in "80x" and values too large for int are all refused.
std::optional<int> parseInt(std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The two names of one setting. flag is also the key that apply() compares against, so a value
// from the environment is passed on under its flag name.
struct Option {
    std::string_view flag;
    const char* environment;
};

constexpr Option listenOption { "--listen", "ORVIA_COMPANION_LISTEN" };
constexpr Option portOption { "--port", "ORVIA_COMPANION_PORT" };
constexpr Option databaseOption { "--database", "ORVIA_COMPANION_DATABASE" };
constexpr Option limitOption { "--playlist-limit", "ORVIA_COMPANION_PLAYLIST_LIMIT" };
constexpr Option certOption { "--tls-cert", "ORVIA_COMPANION_TLS_CERT" };
constexpr Option keyOption { "--tls-key", "ORVIA_COMPANION_TLS_KEY" };
constexpr Option attemptsOption { "--panel-attempts", "ORVIA_COMPANION_PANEL_ATTEMPTS" };
constexpr Option windowOption { "--panel-window", "ORVIA_COMPANION_PANEL_WINDOW" };
constexpr Option registerLimitOption { "--register-limit", "ORVIA_COMPANION_REGISTER_LIMIT" };
constexpr Option registerWindowOption { "--register-window", "ORVIA_COMPANION_REGISTER_WINDOW" };
// Both loops in parseSettings use this table: an option missing from it is ignored in the
// environment and unknown on the command line. A new option also needs a branch in apply(), which
// reports success for a flag it has no branch for.
constexpr Option allOptions[] = { listenOption, portOption, databaseOption, limitOption, certOption,
    keyOption, attemptsOption, windowOption, registerLimitOption, registerWindowOption };

// The limits' shared ranges: at least one attempt, a window of one second to a week.
std::optional<int> parseAttempts(std::string_view text)
{
    return parseInt(text, 1, 1000000);
}

std::optional<int> parseWindowSeconds(std::string_view text)
{
    return parseInt(text, 1, 7 * 24 * 3600);
}

// Applies one textual value; returns an error text, empty when it was good.
std::string apply(Settings& settings, std::string_view flag, std::string_view value)
{
    if (flag == listenOption.flag) {
        settings.listenAddress = value;
    } else if (flag == portOption.flag) {
        // Port 0 is accepted and makes main() bind to any free port.
        const auto port = parseInt(value, 0, 65535);
        if (!port)
            return "invalid port";
        settings.port = *port;
    } else if (flag == databaseOption.flag) {
        settings.databasePath = value;
    } else if (flag == limitOption.flag) {
        // Unlike the attempt limits, this one may be 0.
        const auto limit = parseInt(value, 0, 1000000);
        if (!limit)
            return "invalid playlist limit";
        settings.playlistLimit = *limit;
    } else if (flag == certOption.flag) {
        settings.tlsCertificate = value;
    } else if (flag == keyOption.flag) {
        settings.tlsKey = value;
    } else if (flag == attemptsOption.flag) {
        const auto attempts = parseAttempts(value);
        if (!attempts)
            return "invalid panel attempts";
        settings.panelAttempts = *attempts;
    } else if (flag == windowOption.flag) {
        const auto seconds = parseWindowSeconds(value);
        if (!seconds)
            return "invalid panel window";
        settings.panelWindowSeconds = *seconds;
    } else if (flag == registerLimitOption.flag) {
        const auto registrations = parseAttempts(value);
        if (!registrations)
            return "invalid register limit";
        settings.registerLimit = *registrations;
    } else if (flag == registerWindowOption.flag) {
        const auto seconds = parseWindowSeconds(value);
        if (!seconds)
            return "invalid register window";
        settings.registerWindowSeconds = *seconds;
    }
    return {};
}

} // namespace

const char* usageText()
{
    return "usage: orvia-companion [--listen ADDR] [--port N] [--database PATH]\n"
           "                       [--playlist-limit N] [--tls-cert FILE --tls-key FILE]\n"
           "                       [--panel-attempts N] [--panel-window SECONDS]\n"
           "                       [--register-limit N] [--register-window SECONDS]\n"
           "Each flag may also come from its environment variable ORVIA_COMPANION_<NAME>.\n";
}

// A repeated flag overrides its earlier value. A bad environment value ends the parse even when a
// flag would have replaced it, and even when --help was given, because the arguments are read
// afterwards.
SettingsResult parseSettings(int argc, char** argv)
{
    Settings settings;
    for (const Option& option : allOptions) {
        // A variable set to empty text still counts as set: it clears a text setting and is an
        // error for a numeric one.
        if (const char* value = std::getenv(option.environment)) {
            if (std::string error = apply(settings, option.flag, value); !error.empty())
                return { std::nullopt, error + " in " + option.environment };
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Help is recognised only where an option is expected; in "--database --help" the second
        // word is taken as the path. The empty error text together with the help flag lets main()
        // print the usage to stdout and exit with 0.
        if (argument == "--help" || argument == "-h")
            return { std::nullopt, {}, true };
        std::string_view flag = argument;
        std::string_view value;
        bool hasValue = false;
        // Splitting at the first = lets the value contain more of them: "--database=a=b" gives the
        // path "a=b". hasValue tells "--database=", an explicit empty value, from "--database",
        // which takes the next argument.
        if (const auto eq = argument.find('='); eq != std::string_view::npos) {
            flag = argument.substr(0, eq);
            value = argument.substr(eq + 1);
            hasValue = true;
        }
        bool known = false;
        for (const Option& option : allOptions)
            known = known || option.flag == flag;
        if (!known)
            return { std::nullopt, "unknown option " + std::string(flag) };
        if (!hasValue) {
            if (i + 1 >= argc)
                return { std::nullopt, "missing value for " + std::string(flag) };
            // Moving i forward keeps the loop from reading the value as an option of its own.
            value = argv[++i];
        }
        if (std::string error = apply(settings, flag, value); !error.empty())
            return { std::nullopt, error };
    }
    // The two sides differ only when exactly one file was given. Checking after both sources are
    // merged allows the certificate to come from the environment and the key from a flag.
    if (settings.tlsCertificate.empty() != settings.tlsKey.empty())
        return { std::nullopt, "--tls-cert and --tls-key go together" };
    return { settings };
}

} // namespace orvia::companion
