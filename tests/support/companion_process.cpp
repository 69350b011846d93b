#include "companion_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslSocket>
#include <QThread>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace orvia::testing {

namespace {

// Each stage of start() gets this limit anew, so its three stages can take about 30 seconds
// together.
constexpr int startLimitMs = 10'000;
// An unknown route: the service answers it (404) without touching its store,
// and requestLog() leaves it out.
constexpr QByteArrayView probePath = "/readiness-probe-of-the-tests";

// Settings inherited from the surrounding shell would change the service under test, so they are
// dropped.
QProcessEnvironment environmentWithoutServiceSettings()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList names = environment.keys();
    for (const QString& name : names) {
        if (name.startsWith(u"ORVIA_COMPANION_"_s))
            environment.remove(name);
    }
    return environment;
}

const QRegularExpression& listeningLine()
{
    static const QRegularExpression line(u"listening on (https?)://127\\.0\\.0\\.1:(\\d+)"_s);
    return line;
}

} // namespace

CompanionProcess::CompanionProcess(QString binary, QString databasePath, quint16 port)
    : m_binary(std::move(binary))
    , m_databasePath(std::move(databasePath))
    , m_port(port)
{
}

CompanionProcess::~CompanionProcess()
{
    // Gives the service an orderly end; the QProcess destructor alone would kill it.
    stop();
}

void CompanionProcess::setEnvironmentVariable(const QString& name, const QString& value)
{
    // Takes effect at the next launch() and stays for later ones.
    m_extraEnvironment.insert(name, value);
}

void CompanionProcess::launch()
{
    stop();
    // Cleared after stop(), which still collects output of the old process. An old listening line
    // left here would pass for the new one.
    m_stdout.clear();
    m_stderr.clear();
    m_failure.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_binary);
    m_process->setArguments(QStringList { u"--listen"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(m_port),
                                u"--database"_s, m_databasePath }
        + m_extraArguments);
    QProcessEnvironment environment = environmentWithoutServiceSettings();
    // Added after the stripping, so ORVIA_COMPANION_ names set by a test do reach the service.
    environment.insert(m_extraEnvironment);
    m_process->setProcessEnvironment(environment);
    m_process->start();
}

bool CompanionProcess::start()
{
    launch();
    if (!m_process->waitForStarted(startLimitMs)) {
        m_failure = u"orvia-companion did not start: "_s + m_process->errorString();
        return false;
    }
    if (!waitUntilListening())
        return false;
    const QDeadlineTimer deadline(startLimitMs);
    while (!answersHttp()) {
        if (deadline.hasExpired() || !isRunning()) {
            m_failure = u"orvia-companion does not answer on port %1"_s.arg(m_port);
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

CompanionProcess::Exit CompanionProcess::runToExit()
{
    launch();
    Exit exit;
    if (!m_process->waitForStarted(startLimitMs)) {
        m_failure = u"orvia-companion did not start: "_s + m_process->errorString();
        return exit;
    }
    const QDeadlineTimer deadline(startLimitMs);
    // Waits in slices of 50 ms so that the output can be checked for a listening line in between.
    while (!m_process->waitForFinished(50)) {
        collectOutput();
        if (readListeningLine()) {
            m_failure = u"orvia-companion took the settings and listens on port %1"_s.arg(m_port);
            kill();
            exit.output = output();
            return exit;
        }
        if (deadline.hasExpired()) {
            m_failure = u"orvia-companion did not end"_s;
            kill();
            exit.output = output();
            return exit;
        }
    }
    exit.output = output();
    // An exit code means something after a normal end alone; after a crash exit.code keeps its
    // initial value.
    if (m_process->exitStatus() == QProcess::NormalExit)
        exit.code = m_process->exitCode();
    else
        m_failure = u"orvia-companion crashed"_s;
    return exit;
}

bool CompanionProcess::readListeningLine()
{
    const QRegularExpressionMatch match = listeningLine().match(QString::fromUtf8(m_stdout));
    if (!match.hasMatch())
        return false;
    m_tls = match.captured(1) == u"https"_s;
    // Replaces the requested port. A later launch() passes this one on, so a restart asks for the
    // same port.
    m_port = quint16(match.captured(2).toUInt());
    return true;
}

bool CompanionProcess::waitUntilListening()
{
    const QDeadlineTimer deadline(startLimitMs);
    while (!deadline.hasExpired()) {
        m_process->waitForReadyRead(100);
        // Collected before the running check, so the failure text can include what an ended
        // service last wrote to stderr.
        collectOutput();
        if (readListeningLine())
            return true;
        if (!isRunning()) {
            m_failure = u"orvia-companion ended (exit code %1): %2"_s.arg(m_process->exitCode())
                            .arg(QString::fromUtf8(m_stderr));
            return false;
        }
    }
    m_failure = u"orvia-companion never said where it listens"_s;
    return false;
}

// An open connection is not enough, since the system can accept one before the service handles
// requests. Any HTTP/1.x answer will do, the 404 included.
bool CompanionProcess::answersHttp() const
{
    QSslSocket socket;
    if (m_tls) {
        // The tests' certificates are their own; whether this one is trusted
        // is for the client under test to decide, not for the readiness probe.
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted(u"127.0.0.1"_s, m_port);
        if (!socket.waitForEncrypted(1000))
            return false;
    } else {
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (!socket.waitForConnected(500))
            return false;
    }
    socket.write(
        "GET " + probePath.toByteArray() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // The answer may arrive in pieces; 7 bytes are enough for "HTTP/1.".
    while (answer.size() < 7 && socket.waitForReadyRead(1000))
        answer += socket.readAll();
    return answer.startsWith("HTTP/1.");
}

void CompanionProcess::collectOutput()
{
    // There is no process before the first launch(), yet output() and requestLog() may be called.
    if (!m_process)
        return;
    m_stdout += m_process->readAllStandardOutput();
    m_stderr += m_process->readAllStandardError();
}

void CompanionProcess::stop()
{
    if (!isRunning())
        return;
    // A paused process would not act on the termination signal until it continues.
    resume();
    m_process->terminate();
    // The service ends once its open connections have closed. Clients in this
    // process close theirs from this thread's events (a destroyed network
    // manager's connections go with its deferred deletions), so those run
    // while we wait.
    const QDeadlineTimer deadline(5000);
    while (!m_process->waitForFinished(10)) {
        if (deadline.hasExpired()) {
            kill();
            return;
        }
        // processEvents() alone does not run deferred deletions when no event loop is active, so
        // they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Keeps the last lines available to requestLog() after the end.
    collectOutput();
}

void CompanionProcess::kill()
{
    if (!isRunning())
        return;
    // Needs no resume() first: SIGKILL also ends a stopped process.
    m_process->kill();
    m_process->waitForFinished(5000);
    collectOutput();
}

void CompanionProcess::pause()
{
    // The sockets of a stopped process stay open, so clients meet silence, not a refused
    // connection. The :: is needed because the member kill() hides the system call.
    if (isRunning())
        ::kill(pid_t(m_process->processId()), SIGSTOP);
}

void CompanionProcess::resume()
{
    if (isRunning())
        ::kill(pid_t(m_process->processId()), SIGCONT);
}

bool CompanionProcess::isRunning() const
{
    // A process that is still starting counts as running.
    return m_process && m_process->state() != QProcess::NotRunning;
}

QString CompanionProcess::baseUrl() const
{
    return (m_tls ? u"https://127.0.0.1:%1"_s : u"http://127.0.0.1:%1"_s).arg(m_port);
}

QStringList CompanionProcess::requestLog()
{
    collectOutput();
    static const QRegularExpression request(u"^(GET|POST|PUT|DELETE|PATCH|HEAD) \\S+ \\d{3}$"_s);
    QStringList lines;
    for (const QByteArray& line : m_stderr.split('\n')) {
        const QString text = QString::fromUtf8(line);
        // Keeps lines such as "GET /api/v1/playlists 200" and drops other stderr text and the
        // probes of start().
        if (request.match(text).hasMatch() && !line.contains(probePath))
            lines.append(text);
    }
    return lines;
}

QByteArray CompanionProcess::output()
{
    collectOutput();
    // All of stdout comes before all of stderr, so the order is not that of time.
    return m_stdout + m_stderr;
}

} // namespace orvia::testing
