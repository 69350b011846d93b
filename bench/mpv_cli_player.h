#pragma once

#include <QHash>
#include <QJsonValue>
#include <QLocalSocket>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include <sys/types.h>

namespace orvia::bench {

// The mpv command-line program in a window of its own, driven through its
// JSON IPC socket the way MpvPlayer drives libmpv: a named-argument loadfile
// with the per-file User-Agent, then pause off. Lives on the calling thread;
// every answer and event arrives through that thread's event loop.
class MpvCliPlayer : public QObject {
    Q_OBJECT

public:
    MpvCliPlayer();
    ~MpvCliPlayer() override;

    // Starts `program` with options (each "--name=value") and connects to its
    // socket; false with a message in error() when either fails.
    bool start(const QString& program, const QStringList& options);
    const QString& error() const { return m_error; }
    pid_t pid() const;

    void load(const QString& url, const QString& userAgent);
    void stop();
    // The property's value as text, waiting up to timeoutMs for the answer;
    // empty when mpv refuses it or does not answer.
    std::optional<QString> property(const QString& name, int timeoutMs = 2000);
    // Many values at once: the requests are all written before the answers
    // are read. A refused property is left out.
    QHash<QString, QString> properties(const QStringList& names, int timeoutMs = 10000);
    // Asks mpv to end and waits for it; kills it when it does not.
    void quit();

Q_SIGNALS:
    // video-params/w was first reported above 0 after a file started: the
    // first picture of that file is decoded.
    void firstFrameDecoded();

private:
    bool connectSocket();
    void send(const QJsonValue& command, qint64 requestId = 0);
    void readLines();
    void handleMessage(const QJsonObject& message);

    QTemporaryDir m_dir;
    QProcess m_process;
    QLocalSocket m_socket;
    QString m_error;
    QByteArray m_pending;
    qint64 m_lastRequest = 0;
    QHash<qint64, std::optional<QString>> m_answers;
    bool m_fileStarted = false;
};

} // namespace orvia::bench
