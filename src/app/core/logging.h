#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QUrl>

namespace orvia {

// One category per subsystem; enable with QT_LOGGING_RULES="orvia.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcBoot)
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
Q_DECLARE_LOGGING_CATEGORY(lcPlaylist)
Q_DECLARE_LOGGING_CATEGORY(lcXtream)
Q_DECLARE_LOGGING_CATEGORY(lcKeychain)
Q_DECLARE_LOGGING_CATEGORY(lcMpv)
Q_DECLARE_LOGGING_CATEGORY(lcPrefs)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcLogo)
Q_DECLARE_LOGGING_CATEGORY(lcPoster)

// The address with its credentials replaced by "***", for log lines and error
// texts: the user-info, the values of the query keys username, password and
// token, and the user and password segments of Xtream stream paths
// (/live|movie|series/USER/PASS/..., and /USER/PASS/ID of M3U links).
// An address with nothing to hide comes back unchanged.
QString redactUrl(const QUrl& url);
QString redactUrl(const QString& url);
// Free text (a player's log message, say) with every address in it passed
// through redactUrl: libmpv names the stream it fails on, and stream
// addresses carry credentials.
QString redactUrlsIn(const QString& text);

} // namespace orvia
