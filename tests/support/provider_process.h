/*
 * Starts the provider program with the given arguments and polls its output until it announces the
 * address it listens on. start() comes first and, once it returns true, baseUrl() holds that
 * address; stop() ends the child. Both output streams gather in buffers that start() and the two
 * output getters top up, so a getter returns the text since the start, not only the newest.
 */
#pragma once

// orvia-provider run as a child process for a test. The including target
// defines ORVIA_PROVIDER_BINARY, the program's path.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace orvia::testing {

// The program with its output collected; the port comes from its first line.
class ProviderProcess {
public:
    bool start(const QStringList& arguments, int limitMs)
    {
        m_process.setProgram(QStringLiteral(ORVIA_PROVIDER_BINARY));
        m_process.setArguments(arguments);
        m_process.start();
        QElapsedTimer timer;
        timer.start();
        static const QRegularExpression listening(
            QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        // Each wait lasts at most 100 ms, so an exited child or a spent limitMs is noticed soon.
        while (timer.elapsed() < limitMs && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_stdout += m_process.readAllStandardOutput();
            m_stderr += m_process.readAllStandardError();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_stdout));
            if (match.hasMatch()) {
                m_baseUrl = match.captured(1);
                return true;
            }
        }
        // Picks up what the child wrote just before it exited, so that standardError() can explain
        // a failed start.
        m_stderr += m_process.readAllStandardError();
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // Five seconds for an orderly exit, then kill().
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QByteArray standardOutput()
    {
        m_stdout += m_process.readAllStandardOutput();
        return m_stdout;
    }
    QByteArray standardError()
    {
        m_stderr += m_process.readAllStandardError();
        return m_stderr;
    }
    const QString& baseUrl() const { return m_baseUrl; }

private:
    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QString m_baseUrl;
};

} // namespace orvia::testing
