#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

// Every stream request the provider answered, with the User-Agent it came
// with, so that tests and developers can see what the player sent. Written
// from the server's worker threads; all members lock.
namespace orvia::provider {

struct StreamRequest {
    QString path; // credentials replaced by "***"
    QString userAgent;
    QString range; // the Range header, empty when none
    int status = 0;
    std::int64_t timeMs = 0;
};

class RequestLog {
public:
    // Also writes one line to standard error.
    void record(StreamRequest request);
    // A JSON array of {path, userAgent, range, status, time}, oldest first.
    QByteArray json() const;
    void clear();

private:
    // The oldest entries go beyond this many: a player left running for
    // hours fetches a segment every two seconds.
    static constexpr std::size_t keptEntries = 5000;

    mutable std::mutex m_mutex;
    std::vector<StreamRequest> m_requests;
};

// "/live/USER/PASS/rest" (also movie and series) as "/live/***/***/rest".
QString hideCredentials(const QString& path);

} // namespace orvia::provider
