/*
 * Puts together the ffmpeg argument lists for the demo media; nothing is run here. Each public
 * recipe joins the same blocks in ffmpeg's order: global options, inputs, then filters, codecs and
 * output. That order matters, because ffmpeg applies options to the next file named, so the -t
 * limits after the inputs cut the output.
 */
#include "ffmpeg_recipes.h"

using namespace Qt::StringLiterals;

namespace orvia::provider::recipes {

namespace {

// -nostdin and -y let ffmpeg run unattended: it neither reads the terminal nor stops to ask before
// overwriting.
QStringList common()
{
    return { u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-nostdin"_s, u"-y"_s };
}

// The width follows from 16:9 in whole numbers: 360 gives 640 and 720 gives 1280.
QStringList testPattern(int height = 360)
{
    return { u"-f"_s, u"lavfi"_s, u"-i"_s,
        u"testsrc2=size=%1x%2:rate=25"_s.arg(height * 16 / 9).arg(height) };
}

QStringList tone(int hz)
{
    return { u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=%1:sample_rate=48000"_s.arg(hz) };
}

// Text inside a filter argument, where \ ' : and % have a meaning of their own.
QString filterText(QString text)
{
    // Backslashes go first, or the ones added below for : and % would be escaped again. "A:50%"
    // becomes "A\:50\%".
    text.replace(u"\\"_s, u"\\\\\\\\"_s);
    // A plain quote would end the quoted text='...' value, so a typographic one takes its place.
    text.replace(u"'"_s, u"\u2019"_s);
    text.replace(u":"_s, u"\\:"_s);
    text.replace(u"%"_s, u"\\%"_s);
    return text;
}

QString titleAndClock(const QString& font, const QString& title)
{
    // Both values go in with one arg call, which replaces in a single pass, so a %1 inside the
    // title is not filled in as a placeholder.
    return u"drawtext=fontfile=%1:text='%2':fontsize=36:fontcolor=white:box=1:boxcolor=black@0.6:x=24:y=24,"
           "drawtext=fontfile=%1:text='%{pts\\:hms}':fontsize=28:fontcolor=yellow:box=1:boxcolor=black@0.6:"
           "x=24:y=h-60"_s.arg(font, filterText(title));
}

// 50 frames make 2 s only at testPattern's 25 frames a second. A change to that rate or to
// segmentSeconds needs a matching change here.
QStringList videoCodec()
{
    // A key frame every 2 s and no scene-cut key frames: segments and seek
    // points fall on the same grid.
    return { u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-b:v"_s, u"400k"_s, u"-g"_s, u"50"_s,
        u"-keyint_min"_s, u"50"_s, u"-sc_threshold"_s, u"0"_s, u"-pix_fmt"_s, u"yuv420p"_s };
}

QStringList audioCodec()
{
    return { u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"64k"_s };
}

// 12 s cut every 2 s gives about six segments. A list size of 0 keeps them all in the index, from
// which the media library reads their durations.
QStringList hlsOutput(const QString& folder)
{
    return { u"-t"_s, QString::number(liveLoopSeconds), u"-f"_s, u"hls"_s, u"-hls_time"_s,
        QString::number(segmentSeconds), u"-hls_list_size"_s, u"0"_s, u"-hls_segment_filename"_s,
        folder + u"/seg%03d.ts"_s, folder + u"/index.m3u8"_s };
}

} // namespace

QStringList liveChannel(
    const QString& font, const QString& title, int toneHz, int height, const QString& folder)
{
    return common() + testPattern(height) + tone(toneHz)
        + QStringList { u"-vf"_s, titleAndClock(font, title) } + videoCodec() + audioCodec()
        + hlsOutput(folder);
}

QStringList audioOnlyChannel(int toneHz, const QString& folder)
{
    return common() + tone(toneHz) + audioCodec() + hlsOutput(folder);
}

// The -map numbers follow the input order: 0 picture, 1 the 330 Hz tone, 2 the 550 Hz tone, 3
// subtitles. Without them ffmpeg would pick a single audio track. The format is named because the
// output's suffix may not reveal it, as with ".partial".
QStringList movie(
    const QString& font, const QString& title, const QString& subtitleFile, const QString& output)
{
    return common() + testPattern() + tone(330) + tone(550)
        + QStringList { u"-i"_s, subtitleFile, u"-map"_s, u"0:v"_s, u"-map"_s, u"1:a"_s, u"-map"_s, u"2:a"_s,
              u"-map"_s, u"3:s"_s, u"-vf"_s, titleAndClock(font, title) }
    + videoCodec() + audioCodec()
        + QStringList { u"-c:s"_s, u"mov_text"_s, u"-metadata:s:a:0"_s, u"language=tur"_s,
              u"-metadata:s:a:1"_s, u"language=eng"_s, u"-metadata:s:s:0"_s, u"language=tur"_s, u"-t"_s,
              QString::number(movieSeconds), u"-movflags"_s, u"+faststart"_s, u"-f"_s, u"mp4"_s, output };
}

QStringList episode(const QString& font, const QString& title, int toneHz, const QString& output)
{
    return common() + testPattern() + tone(toneHz) + QStringList { u"-vf"_s, titleAndClock(font, title) }
    + videoCodec() + audioCodec()
        + QStringList { u"-metadata:s:a:0"_s, u"language=tur"_s, u"-t"_s, QString::number(episodeSeconds),
              u"-movflags"_s, u"+faststart"_s, u"-f"_s, u"mp4"_s, output };
}

// The last cue ends at 26 s, inside the 30 s of movieSeconds.
QByteArray movieSubtitles()
{
    return "1\n00:00:01,000 --> 00:00:06,000\nMerhaba, bu bir deneme altyazısı.\n\n"
           "2\n00:00:08,000 --> 00:00:14,000\nİkinci satır: çğıöşü ÇĞİÖŞÜ\n\n"
           "3\n00:00:18,000 --> 00:00:26,000\nFilmin sonuna az kaldı.\n";
}

} // namespace orvia::provider::recipes
