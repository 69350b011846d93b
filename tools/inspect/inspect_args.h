#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvia::inspect {

enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

enum class Mode { dump, search, stats };

// Where the playlist comes from. Only files are read for now.
enum class SourceKind { file, url };

struct InspectArgs {
    Mode mode = Mode::dump;
    QString query; // for Mode::search
    SourceKind sourceKind = SourceKind::file;
    QString location;
};

struct ParsedArgs {
    std::optional<InspectArgs> args; // absent on an error or for --help
    bool help = false;
    QString error; // Turkish, for stderr
};

// `arguments` excludes the program name.
ParsedArgs parseInspectArgs(const QStringList& arguments);
QString inspectUsage();

} // namespace orvia::inspect
