#pragma once

#include <QByteArrayView>
#include <QString>

namespace orvia {

// Whether a libmpv log message is one the player reports as an error: level
// "error" from the modules that fail when a stream cannot be opened or played
// (file, vd, ad, cplayer, stream), or an ffmpeg message about the TCP connection.
bool isReportedMpvError(QByteArrayView level, QByteArrayView module, QByteArrayView text);

} // namespace orvia
