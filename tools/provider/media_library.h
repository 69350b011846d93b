#pragma once

#include "catalogue.h"

#include <QString>

#include <vector>

// The provider's media files under one cache folder, made with ffmpeg the
// first time and reused afterwards. Every item is written under a temporary
// name and renamed when ffmpeg has finished, so an interrupted run leaves no
// half-written file that a later run would take as done.
namespace orvia::provider {

// A live channel's segments, played in a loop: seg000.ts, seg001.ts, ...
struct SegmentLoop {
    QString folder;
    std::vector<double> durations; // seconds, one per segment

    bool isEmpty() const { return durations.empty(); }
    QString segmentPath(std::size_t index) const;
};

class MediaLibrary {
public:
    explicit MediaLibrary(QString folder);

    // Makes whatever the catalogue needs and is missing, several ffmpeg runs
    // at a time, then reads the live channels' segment lists. Blocks until
    // done; call before the server starts. False with a message in error()
    // when ffmpeg or the font is missing or a run fails.
    bool prepare(const Catalogue& catalogue);
    const QString& error() const { return m_error; }

    const QString& folder() const { return m_folder; }
    QString filePath(const QString& mediaName) const;
    // Empty for a name prepare() did not read.
    SegmentLoop segments(const QString& mediaName) const;

private:
    QString m_folder;
    QString m_error;
    std::vector<std::pair<QString, SegmentLoop>> m_loops;
};

} // namespace orvia::provider
