/*
 * Runs mpv as a child process and talks to it in lines of JSON over a local socket. start() has to
 * succeed first: it launches the program, connects and subscribes to the video width. Commands go
 * out through send(), and whatever comes back passes through readLines() to handleMessage(), which
 * files replies by request id and turns width changes into firstFrameDecoded. properties() waits
 * for its replies in a nested event loop, so other events of the thread are handled during the
 * call.
 */
#include "mpv_cli_player.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvia::bench {

namespace {

// Sent with observe_property and returned by mpv in each change event, where handleMessage
// compares it.
constexpr qint64 WidthObservation = 1;
constexpr int StartTimeoutMs = 10000;

} // namespace

MpvCliPlayer::MpvCliPlayer()
{
    connect(&m_socket, &QLocalSocket::readyRead, this, &MpvCliPlayer::readLines);
}

MpvCliPlayer::~MpvCliPlayer()
{
    // The socket and process members still exist here, so mpv can be asked to end before QProcess
    // is destroyed.
    quit();
}

bool MpvCliPlayer::start(const QString& program, const QStringList& options)
{
    const QString socketPath = m_dir.filePath(u"mpv.socket"_s);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(program, options + QStringList { u"--input-ipc-server="_s + socketPath });
    if (!m_process.waitForStarted(StartTimeoutMs)) {
        m_error = u"mpv did not start: "_s + m_process.errorString();
        return false;
    }
    if (!connectSocket()) {
        m_error = u"mpv's IPC socket did not answer"_s;
        return false;
    }
    // Subscribing before any load() means that the width of the first file is reported too.
    send(QJsonArray { u"observe_property"_s, WidthObservation, u"video-params/w"_s });
    return true;
}

// The socket appears once mpv has parsed its options: try until it does.
bool MpvCliPlayer::connectSocket()
{
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_socket.connectToServer(m_dir.filePath(u"mpv.socket"_s));
        if (m_socket.waitForConnected(200))
            return true;
        // Returns the socket to its unconnected state, which the next connectToServer needs.
        m_socket.abort();
        QThread::msleep(20);
    }
    return false;
}

pid_t MpvCliPlayer::pid() const
{
    return pid_t(m_process.processId());
}

void MpvCliPlayer::load(const QString& url, const QString& userAgent)
{
    // Until the new file's start-file event arrives, width reports still coming from the previous
    // file must not count as its first picture.
    m_fileStarted = false;
    send(QJsonObject {
        { u"name"_s, u"loadfile"_s },
        { u"url"_s, url },
        { u"flags"_s, u"replace"_s },
        { u"options"_s, QJsonObject { { u"user-agent"_s, userAgent } } },
    });
    send(QJsonArray { u"set_property"_s, u"pause"_s, false });
}

void MpvCliPlayer::stop()
{
    send(QJsonArray { u"stop"_s });
}

std::optional<QString> MpvCliPlayer::property(const QString& name, int timeoutMs)
{
    const QHash<QString, QString> values = properties({ name }, timeoutMs);
    const auto found = values.constFind(name);
    return found == values.constEnd() ? std::nullopt : std::optional(*found);
}

QHash<QString, QString> MpvCliPlayer::properties(const QStringList& names, int timeoutMs)
{
    QHash<qint64, QString> asked;
    for (const QString& name : names) {
        const qint64 id = ++m_lastRequest;
        asked.insert(id, name);
        send(QJsonArray { u"get_property_string"_s, name }, id);
    }
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    const auto answered = [&] {
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            if (!m_answers.contains(it.key()))
                return false;
        return true;
    };
    // Connected after readLines, and Qt calls slots in the order of connection, so new replies are
    // already stored when this check runs.
    const QMetaObject::Connection check = connect(&m_socket, &QLocalSocket::readyRead, &loop, [&] {
        if (answered())
            loop.quit();
    });
    if (!answered())
        loop.exec();
    disconnect(check);
    QHash<QString, QString> values;
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        // take() yields an empty optional both for a refused property and for an id without a
        // reply, so a timeout returns the values that did arrive.
        if (const std::optional<QString> value = m_answers.take(it.key()); value)
            values.insert(it.value(), *value);
    }
    return values;
}

void MpvCliPlayer::quit()
{
    // Makes a second call do nothing, as when the destructor follows an explicit quit().
    if (m_process.state() == QProcess::NotRunning)
        return;
    send(QJsonArray { u"quit"_s });
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

// Request ids start at 1; 0 means that nobody waits for the reply, and handleMessage drops it.
// Compact JSON contains no line break, so the added newline ends exactly one message.
void MpvCliPlayer::send(const QJsonValue& command, qint64 requestId)
{
    QJsonObject message { { u"command"_s, command } };
    if (requestId)
        message.insert(u"request_id"_s, requestId);
    m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    m_socket.flush();
}

void MpvCliPlayer::readLines()
{
    // A read can end in the middle of a message. After one full line and half of another, the
    // first is handled and the half stays in m_pending for the next call.
    m_pending += m_socket.readAll();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            handleMessage(document.object());
    }
}

void MpvCliPlayer::handleMessage(const QJsonObject& message)
{
    const QString event = message.value(u"event"_s).toString();
    // Replies to commands carry no event name; that is how they are told apart from events.
    if (event.isEmpty()) {
        if (const qint64 id = message.value(u"request_id"_s).toInteger(); id) {
            const bool ok = message.value(u"error"_s).toString() == u"success"_s;
            m_answers.insert(id, ok ? std::optional(message.value(u"data"_s).toString()) : std::nullopt);
        }
        return;
    }
    if (event == u"start-file"_s) {
        m_fileStarted = true;
    } else if (event == u"property-change"_s && message.value(u"id"_s).toInteger() == WidthObservation
        && m_fileStarted && message.value(u"data"_s).toInteger() > 0) {
        // Disarms the check, so a later change of width in the same file does not signal again.
        m_fileStarted = false;
        Q_EMIT firstFrameDecoded();
    }
}

} // namespace orvia::bench
