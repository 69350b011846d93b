#pragma once

// The real orvia-companion program on 127.0.0.1 for tests, with its database
// in a file the test chooses.
//
//     CompanionProcess companion(ORVIA_COMPANION_BINARY, dir.filePath(u"c.sqlite"_s));
//     QVERIFY2(companion.start(), qPrintable(companion.failure()));
//     ... talk to companion.baseUrl() ...
//     companion.stop();
//     QVERIFY(companion.start()); // the same port and database again
//
// start() returns once the service answers on its port (over TLS when it was
// given a certificate). The first start takes a free port (unless the
// constructor fixed one); later starts reuse it, as an application built with
// the address would expect. Settings from the ORVIA_COMPANION_* environment
// variables of the test's own environment are not passed on; a test that
// wants one sets it with setEnvironmentVariable(). GUI thread of the test only.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvia::testing {

class CompanionProcess {
public:
    // How a run that was meant to be refused ended.
    struct Exit {
        // The program's own exit code; -1 when it crashed, or accepted the
        // settings and started listening (then it is killed), or did not end
        // within ten seconds. failure() says which.
        int code = -1;
        // Everything it wrote, standard output first.
        QByteArray output;
    };

    CompanionProcess(QString binary, QString databasePath, quint16 port = 0);
    ~CompanionProcess();
    CompanionProcess(const CompanionProcess&) = delete;
    CompanionProcess& operator=(const CompanionProcess&) = delete;

    // Flags added to every start (e.g. "--playlist-limit", "3").
    void setExtraArguments(QStringList arguments) { m_extraArguments = std::move(arguments); }
    // A variable set in the program's environment at every start, on top of
    // the test's own environment without its ORVIA_COMPANION_* variables.
    void setEnvironmentVariable(const QString& name, const QString& value);

    // False when the program did not start, did not listen or did not answer
    // within ten seconds; failure() then says why.
    bool start();
    // Runs the program with settings it is expected to refuse, to its end.
    Exit runToExit();
    // SIGTERM and wait; SIGKILL after five seconds.
    void stop();
    // SIGKILL: nothing is flushed or closed.
    void kill();
    // SIGSTOP and SIGCONT: while paused the port still takes connections (the
    // kernel queues them) but nothing is answered.
    void pause();
    void resume();

    bool isRunning() const;
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" ("https://" with a certificate), without a
    // trailing slash.
    QString baseUrl() const;
    const QString& databasePath() const { return m_databasePath; }
    const QString& failure() const { return m_failure; }

    // The service's request log since the last start: one "METHOD path status"
    // per answered request, in the order the service wrote them. The service
    // writes a line after its answer has left, so a check right after a reply
    // may have to wait for it (QTRY_COMPARE).
    QStringList requestLog();
    // Everything the program wrote so far, for failure messages.
    QByteArray output();

private:
    void launch();
    // The port from the "listening on" line once it has been written.
    bool readListeningLine();
    bool waitUntilListening();
    bool answersHttp() const;
    void collectOutput();

    QString m_binary;
    QString m_databasePath;
    quint16 m_port;
    bool m_tls = false;
    QStringList m_extraArguments;
    QProcessEnvironment m_extraEnvironment;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QString m_failure;
};

} // namespace orvia::testing
