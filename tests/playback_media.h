#pragma once

// Test media made with ffmpeg in a temporary folder and served over loopback
// by the fixture server: a short HLS VOD (testsrc2, 320x240, 2 s segments),
// an MP4 with two audio tracks (eng, tur) and a mov_text subtitle, and an
// audio-only file. The fixture server has no byte ranges, so MP4s are made
// with their index in front and are read whole, never seeked.

#include "support/fixture_http_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace orvia::testing {

class PlaybackMedia {
public:
    // Makes the files; ready() says whether ffmpeg managed.
    PlaybackMedia()
    {
        m_ready = m_dir.isValid() && makeHls() && makeTwoTrackMp4() && makeAudioOnly();
        m_server.setHandler([this](const RecordedRequest& request) { return serve(request); });
    }

    bool ready() const { return m_ready && m_server.isListening(); }
    // While unavailable every request is answered with 404, as by a source that went away.
    void setAvailable(bool available) { m_available = available; }
    FixtureHttpServer& server() { return m_server; }
    QString url(const QString& path) const { return m_server.url(path).toString(); }
    QString hlsUrl() const { return url(QStringLiteral("/hls/index.m3u8")); }
    QString twoTrackUrl() const { return url(QStringLiteral("/two_tracks.mp4")); }
    QString audioOnlyUrl() const { return url(QStringLiteral("/audio.m4a")); }

private:
    bool ffmpeg(const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral("ffmpeg"),
            QStringList { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                QStringLiteral("error"), QStringLiteral("-y") }
                + arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    bool makeHls()
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("hls"));
        return ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=25:duration=10"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("50"),
            QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"), QStringLiteral("2"),
            QStringLiteral("-hls_playlist_type"), QStringLiteral("vod"),
            QStringLiteral("-hls_segment_filename"), QStringLiteral("hls/seg%d.ts"),
            QStringLiteral("hls/index.m3u8") });
    }

    bool makeTwoTrackMp4()
    {
        QFile subtitles(m_dir.filePath(QStringLiteral("subs.srt")));
        if (!subtitles.open(QIODevice::WriteOnly))
            return false;
        // A cue every two seconds: a track selected during playback shows the
        // next one (switching cannot seek back in a stream read whole).
        for (int cue = 0; cue < 15; ++cue)
            subtitles.write(QStringLiteral("%1\n00:00:%2,000 --> 00:00:%3,900\nMerhaba altyazi\n\n")
                                .arg(cue + 1)
                                .arg(cue * 2, 2, 10, QLatin1Char('0'))
                                .arg(cue * 2 + 1, 2, 10, QLatin1Char('0'))
                                .toLatin1());
        subtitles.close();
        const QString lavfi = QStringLiteral("lavfi");
        return ffmpeg({ QStringLiteral("-f"), lavfi, QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=25:duration=30"), QStringLiteral("-f"), lavfi,
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-f"),
            lavfi, QStringLiteral("-i"), QStringLiteral("sine=frequency=880:duration=30"),
            QStringLiteral("-i"), QStringLiteral("subs.srt"), QStringLiteral("-map"), QStringLiteral("0"),
            QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-map"), QStringLiteral("2"),
            QStringLiteral("-map"), QStringLiteral("3"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
            QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:s"),
            QStringLiteral("mov_text"), QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
            QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=tur"),
            QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=eng"), QStringLiteral("-movflags"),
            QStringLiteral("+faststart"), QStringLiteral("two_tracks.mp4") });
    }

    bool makeAudioOnly()
    {
        return ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=20"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-movflags"), QStringLiteral("+faststart"), QStringLiteral("audio.m4a") });
    }

    ScriptedResponse serve(const RecordedRequest& request) const
    {
        const QString path = QString::fromUtf8(request.path).mid(1);
        if (!m_available || path.contains(QStringLiteral("..")))
            return { .status = 404 };
        QFile file(m_dir.filePath(path));
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return { .status = 404 };
        const QByteArray type = path.endsWith(QStringLiteral(".m3u8")) ? "application/vnd.apple.mpegurl"
            : path.endsWith(QStringLiteral(".ts"))                     ? "video/mp2t"
                                                                       : "video/mp4";
        return { .headers = { { "Content-Type", type } }, .body = file.readAll() };
    }

    QTemporaryDir m_dir;
    FixtureHttpServer m_server;
    bool m_ready = false;
    bool m_available = true;
};

} // namespace orvia::testing
