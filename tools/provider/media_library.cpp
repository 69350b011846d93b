/*
 * Makes the catalogue's media with ffmpeg and afterwards answers where each file lies and how long
 * each live segment is. prepare lists the wanted items, drops those already present, runs ffmpeg
 * for the rest side by side and renames each result into place. It then reads the segment
 * durations into m_loops, which segments searches, so prepare has to succeed before segments is of
 * use.
 */
#include "media_library.h"

#include "ffmpeg_recipes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvia::provider {

namespace {

// Applies to each wait in prepare, counted from when that process's turn comes, not from its
// start.
constexpr int ffmpegLimitMs = 120'000;
const QString fontFile = u"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"_s;
const QString partialSuffix = u".partial"_s;

// One item to make: ffmpeg writes `target` + ".partial", which is renamed to
// `target` on success.
struct Job {
    QString target;
    bool isFolder = false;
    // Picks the recipe. The functions below give the recipes one common signature, and each uses
    // only the fields it needs; movieArguments, for one, ignores toneHz.
    QStringList (*arguments)(const Job&, const QString& partial) = nullptr;
    QString title;
    int toneHz = 440;
    QString subtitleFile;
    int pictureHeight = 360;
};

QStringList liveArguments(const Job& job, const QString& partial)
{
    return recipes::liveChannel(fontFile, job.title, job.toneHz, job.pictureHeight, partial);
}

QStringList audioArguments(const Job& job, const QString& partial)
{
    return recipes::audioOnlyChannel(job.toneHz, partial);
}

QStringList movieArguments(const Job& job, const QString& partial)
{
    return recipes::movie(fontFile, job.title, job.subtitleFile, partial);
}

QStringList episodeArguments(const Job& job, const QString& partial)
{
    return recipes::episode(fontFile, job.title, job.toneHz, partial);
}

// Clears what an interrupted or failed run left behind. A path that does not exist is fine, as the
// result of the removal is not used.
void removePartial(const QString& partial)
{
    if (QFileInfo(partial).isDir())
        QDir(partial).removeRecursively();
    else
        QFile::remove(partial);
}

std::vector<double> readSegmentDurations(const QString& indexFile)
{
    QFile file(indexFile);
    std::vector<double> durations;
    if (!file.open(QIODevice::ReadOnly))
        return durations;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // "#EXTINF:2.000000," loses its 8-character tag, and the part before the comma gives 2.0.
        // An unreadable index yields an empty list, which prepare reports as an error.
        if (line.startsWith("#EXTINF:"))
            durations.push_back(line.mid(8).split(',').first().toDouble());
    }
    return durations;
}

} // namespace

// Three digits with leading zeros match the recipe's seg%03d.ts: index 7 gives seg007.ts.
QString SegmentLoop::segmentPath(std::size_t index) const
{
    return folder + u"/seg%1.ts"_s.arg(index, 3, 10, QChar(u'0'));
}

MediaLibrary::MediaLibrary(QString folder)
    : m_folder(std::move(folder))
{
}

QString MediaLibrary::filePath(const QString& mediaName) const
{
    return m_folder + u'/' + mediaName;
}

// Returns a copy, or a default loop when the name is unknown.
SegmentLoop MediaLibrary::segments(const QString& mediaName) const
{
    for (const auto& [name, loop] : m_loops) {
        if (name == mediaName)
            return loop;
    }
    return {};
}

bool MediaLibrary::prepare(const Catalogue& catalogue)
{
    if (!QDir().mkpath(m_folder)) {
        m_error = u"cannot create the media folder "_s + m_folder;
        return false;
    }
    std::vector<Job> jobs;
    int tone = 300;
    for (const LiveChannel& channel : catalogue.channels) {
        // Raised before the skip below, so a channel's pitch depends on its place in the list
        // alone: 360 Hz for the first, 420 Hz for the second. Episodes carry on from the last
        // channel.
        tone += 60;
        if (channel.mediaName.isEmpty())
            continue;
        const bool audioOnly = channel.behaviour == LiveBehaviour::AudioOnly;
        jobs.push_back({ filePath(channel.mediaName), true, audioOnly ? audioArguments : liveArguments,
            channel.name, tone, {}, channel.pictureHeight });
    }
    const QString subtitles = filePath(u"movie-subtitles.srt"_s);
    for (const Movie& movie : catalogue.movies)
        jobs.push_back({ filePath(movie.mediaName), false, movieArguments, movie.name, 0, subtitles });
    for (const Series& series : catalogue.series) {
        for (const Episode& episode : series.episodes) {
            tone += 60;
            // Season 1, episode 2 gives a title ending in "S1B2".
            const QString title = u"%1 S%2B%3"_s.arg(series.name).arg(episode.season).arg(episode.number);
            jobs.push_back({ filePath(episode.mediaName), false, episodeArguments, title, tone, {} });
        }
    }
    // An existing target counts as done whatever recipe made it, so a changed recipe takes effect
    // only for a new folder or after the old file is removed.
    std::erase_if(jobs, [](const Job& job) { return QFileInfo::exists(job.target); });

    // The font and the subtitle file matter only when something has to be made, so a complete
    // folder needs neither.
    if (!jobs.empty()) {
        if (!QFileInfo::exists(fontFile)) {
            m_error = u"the font %1 is missing (Debian package fonts-dejavu-core)"_s.arg(fontFile);
            return false;
        }
        QFile subtitleFile(subtitles);
        if (!subtitleFile.open(QIODevice::WriteOnly) || subtitleFile.write(recipes::movieSubtitles()) < 0) {
            m_error = u"cannot write "_s + subtitles;
            return false;
        }
        // Closing flushes the text before ffmpeg opens the file.
        subtitleFile.close();
    }

    // All processes start before any is waited for, so they run in parallel. runs[i] belongs to
    // jobs[i], which the loop below relies on.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const Job& job : jobs) {
        const QString partial = job.target + partialSuffix;
        removePartial(partial);
        if (job.isFolder)
            QDir().mkpath(partial);
        auto process = std::make_unique<QProcess>();
        // Merged so that readAll below also returns what ffmpeg wrote to its error output.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(u"ffmpeg"_s, job.arguments(job, partial));
        runs.push_back(std::move(process));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        QProcess& process = *runs[i];
        const QString partial = jobs[i].target + partialSuffix;
        const bool finished = process.waitForStarted() && process.waitForFinished(ffmpegLimitMs);
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            // Only the first failure is kept as the message. The loop still goes on, so the other
            // runs are waited for and their finished files need not be made again next time.
            if (m_error.isEmpty()) {
                m_error = u"ffmpeg failed to make %1: %2 %3"_s.arg(
                    jobs[i].target, process.errorString(), QString::fromUtf8(process.readAll()).trimmed());
            }
            // A run that timed out must be gone before its partial output is removed, or it could
            // keep writing.
            process.kill();
            process.waitForFinished();
            removePartial(partial);
            continue;
        }
        // The target name appears only after a successful run, which is what lets the existence
        // check above stand for "complete".
        if (!QDir().rename(partial, jobs[i].target) && m_error.isEmpty())
            m_error = u"cannot rename "_s + partial;
    }
    if (!m_error.isEmpty())
        return false;

    for (const LiveChannel& channel : catalogue.channels) {
        if (channel.mediaName.isEmpty())
            continue;
        const QString folder = filePath(channel.mediaName);
        SegmentLoop loop { folder, readSegmentDurations(folder + u"/index.m3u8"_s) };
        if (loop.isEmpty()) {
            m_error = u"no segments in "_s + folder;
            return false;
        }
        m_loops.emplace_back(channel.mediaName, std::move(loop));
    }
    return true;
}

} // namespace orvia::provider
