/*
 * Picks the libmpv log messages to report by comparing level and module exactly; ffmpeg counts
 * only when its text begins with "tcp:".
 */
#include "services/mpv_log_filter.h"

#include <array>

namespace orvia {

bool isReportedMpvError(QByteArrayView level, QByteArrayView module, QByteArrayView text)
{
    if (level != "error")
        return false;
    static constexpr std::array<QByteArrayView, 5> modules { "file", "vd", "ad", "cplayer", "stream" };
    for (QByteArrayView reported : modules) {
        if (module == reported)
            return true;
    }
    return module == "ffmpeg" && text.startsWith("tcp:");
}

} // namespace orvia
