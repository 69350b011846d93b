#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvia::inspect {

enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

enum class Mode { dump, search, stats };

enum class SourceKind {
    file, // an M3U file
    url, // an M3U playlist over http or https
    xtreamFolder, // saved Xtream answers, one file per action
    xtreamAccount, // a live Xtream server
};

struct InspectArgs {
    Mode mode = Mode::dump;
    QString query; // for Mode::search
    SourceKind sourceKind = SourceKind::file;
    QString location; // file, address or folder
    // The Xtream account; for a folder it only builds the stream addresses.
    QString server;
    QString username;
    QString password;
};

struct ParsedArgs {
    std::optional<InspectArgs> args; // absent on an error or for --help
    bool help = false;
    QString error; // Turkish, for stderr; never holds the password
};

// The environment variable that may hold the Xtream password: a command
// line can be read by every user of the machine (ps, /proc), a process's
// environment only by its owner.
inline constexpr char xtreamPasswordVariable[] = "ORVIA_XTREAM_PASSWORD";

// `arguments` excludes the program name. `environmentPassword` is the value
// of xtreamPasswordVariable, absent when it is unset or empty; it serves
// both Xtream sources when the command line gives no password, and a
// password on the command line wins over it.
ParsedArgs parseInspectArgs(const QStringList& arguments, const std::optional<QString>& environmentPassword);
QString inspectUsage();

} // namespace orvia::inspect
