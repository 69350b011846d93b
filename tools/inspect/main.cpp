/*
 * Sets up the Qt application, parses the arguments and hands them to runInspect, whose result
 * becomes the exit code. Help goes to stdout with success; a usage error goes to stderr, followed
 * by the usage text.
 */
#include "inspect_args.h"
#include "inspect_runner.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace orvia::inspect;

namespace {

// A variable that is set but empty counts as absent, as parseInspectArgs expects.
std::optional<QString> passwordFromEnvironment()
{
    const QString password = qEnvironmentVariable(xtreamPasswordVariable);
    return password.isEmpty() ? std::nullopt : std::optional(password);
}

void print(std::FILE* stream, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stream);
}

} // namespace

int main(int argc, char** argv)
{
    // The network sources need an event loop. Request traces would bury the
    // tool's own message on stderr; QT_LOGGING_RULES can bring them back.
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvia.*.debug=false"));

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    const ParsedArgs parsed = parseInspectArgs(arguments, passwordFromEnvironment());
    // Tested before args, which are absent for help as well and would make it look like an error.
    if (parsed.help) {
        print(stdout, inspectUsage());
        return ExitOk;
    }
    if (!parsed.args) {
        print(stderr, QStringLiteral("orvia-inspect: ") + parsed.error + u'\n' + inspectUsage());
        return ExitUsage;
    }
    return runInspect(*parsed.args, stdout, stderr);
}
