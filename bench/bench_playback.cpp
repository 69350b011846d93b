// Live playback measured side by side with the mpv command-line player, in
// one run and on the same local streams: the time from Playback::play to the
// first decoded frame, the zap time of Playback::step, the CPU use while a
// 720p channel plays in a real window, and Orvia's resident memory over 100
// zaps. Starts orvia-provider itself; needs an X display (run it through
// bench/compare_playback.sh) and the mpv program, and reports itself skipped
// without mpv. See BENCHMARKS.md, "Playback against mpv".

#include "app_main.h"
#include "core/config.h"
#include "core/m3u_parser.h"
#include "mpv_cli_player.h"
#include "process_usage.h"
#include "services/mpv_player.h"
#include "state/live_catalog.h"
#include "state/playback.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <mpv/client.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace orvia;
using namespace orvia::bench;

namespace {

constexpr int FrameTimeoutMs = 20000;
// After a stop, the old stream's demuxer and network threads wind down
// (120-185 ms for live HLS) before the next open is timed.
constexpr int SettleMs = 600;
constexpr int ZapMemoryMark = 10;
// The zap cycle: the provider's channels with a picture. 102 is the 720p one.
const QList<int> ZapStreams { 101, 102, 103 };
constexpr int HdStream = 102;

struct BenchOptions {
    int openSamples = 10;
    int zaps = 100;
    int dwellMs = 500;
    int cpuSeconds = 20;
    int cpuRounds = 3;
    QSize window { 960, 540 };
};

std::optional<BenchOptions> parseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Live playback of Orvia against the mpv program."_s);
    parser.addHelpOption();
    const QCommandLineOption samples(u"samples"_s, u"Timed opens per side."_s, u"N"_s, u"10"_s);
    const QCommandLineOption zaps(u"zaps"_s, u"Zaps per side."_s, u"N"_s, u"100"_s);
    const QCommandLineOption dwell(
        u"dwell-ms"_s, u"Play time after each zap's first frame."_s, u"MS"_s, u"500"_s);
    const QCommandLineOption cpu(u"cpu-seconds"_s, u"Length of one CPU window."_s, u"S"_s, u"20"_s);
    const QCommandLineOption rounds(u"cpu-rounds"_s, u"CPU windows per side, alternating."_s, u"N"_s, u"3"_s);
    const QCommandLineOption size(u"size"_s, u"Video window size."_s, u"WxH"_s, u"960x540"_s);
    parser.addOptions({ samples, zaps, dwell, cpu, rounds, size });
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "bench_playback: %s\n", qPrintable(parser.errorText()));
        return std::nullopt;
    }
    if (parser.isSet(u"help"_s)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::exit(0);
    }
    BenchOptions options;
    options.openSamples = std::max(1, parser.value(samples).toInt());
    options.zaps = std::max(ZapMemoryMark, parser.value(zaps).toInt());
    options.dwellMs = std::max(0, parser.value(dwell).toInt());
    options.cpuSeconds = std::max(1, parser.value(cpu).toInt());
    options.cpuRounds = std::max(1, parser.value(rounds).toInt());
    const QStringList wh = parser.value(size).split(u'x');
    if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
        options.window = QSize(wh[0].toInt(), wh[1].toInt());
    return options;
}

// Keeps the event loop running for ms: both players and the window go on working.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds from the start of action until sender's signal is emitted with
// reached() true, or none after FrameTimeoutMs. The clock is read in the
// signal's own handler, on the thread that receives the event.
template <typename Sender, typename Signal>
std::optional<double> msUntil(
    Sender* sender, Signal signal, const std::function<bool()>& reached, const std::function<void()>& action)
{
    QEventLoop loop;
    QElapsedTimer clock;
    std::optional<double> ms;
    const QMetaObject::Connection connection = QObject::connect(sender, signal, &loop, [&] {
        if (!ms && reached()) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(FrameTimeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    action();
    if (!ms)
        loop.exec();
    QObject::disconnect(connection);
    return ms;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double minOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double maxOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// orvia-provider on a free port with its media in a temporary folder.
class Provider {
public:
    bool start()
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(ORVIA_PROVIDER_BINARY),
            { u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s, u"--media-dir"_s, m_mediaDir.path() });
        // The first start makes the media with ffmpeg.
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && waited.elapsed() < 180000
            && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(1000);
        const QRegularExpressionMatch match = QRegularExpression(u"listening on (http://\\S+)"_s)
                                                  .match(QString::fromUtf8(m_process.readLine()));
        m_base = match.hasMatch() ? match.captured(1) : QString();
        return !m_base.isEmpty();
    }
    ~Provider()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    const QString& base() const { return m_base; }

private:
    QTemporaryDir m_mediaDir;
    QProcess m_process;
    QString m_base;
};

// The provider's M3U list as the application reads it.
std::optional<Catalog<Channel>> fetchChannels(const QString& base)
{
    QNetworkAccessManager http;
    std::unique_ptr<QNetworkReply> reply(http.get(
        QNetworkRequest(QUrl(base + u"/get.php?username=demo&password=demo&type=m3u_plus&output=m3u8"_s))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    Catalog<Channel> catalog = M3uParser::parse(reply->readAll());
    catalog.data().deriveAll();
    return catalog;
}

// The channels of streams, in that order, as a zapping list over catalog.
ChannelList channelsOf(const Catalog<Channel>& catalog, const QList<int>& streams)
{
    auto items = std::make_shared<std::vector<const Channel*>>();
    for (int stream : streams) {
        const QString path = u"/%1.m3u8"_s.arg(stream);
        for (const Channel& channel : catalog.items()) {
            if (channel.url().toQString().endsWith(path))
                items->push_back(&channel);
        }
    }
    return ChannelList(catalog, items);
}

// Orvia's side: the live controller, its player without audio device (as in
// the tests) and a real window whose VideoView draws the picture on the GL
// scene graph. All in this process: its CPU time and memory are Orvia's.
class OrviaSide {
public:
    explicit OrviaSide(QSize size)
        : m_playback(nullptr, Playback::Dependencies { .clock = {}, .releaseBeforeClose = false }, nullptr)
    {
        m_playback.player()->setProperty(u"ao"_s, u"null"_s);
        const QString pagePath = m_qmlDir.filePath(u"Preview.qml"_s);
        QFile page(pagePath);
        if (page.open(QIODevice::WriteOnly))
            page.write("import QtQuick\nimport Orvia\n"
                       "Rectangle { property alias player: video.player; color: \"black\"\n"
                       "    VideoView { id: video; anchors.fill: parent } }\n");
        page.close();
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(u"qrc:/"_s);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setInitialProperties({ { u"player"_s, QVariant::fromValue(m_playback.player()) } });
        m_view->setSource(QUrl::fromLocalFile(pagePath));
        m_view->setGeometry(QRect(QPoint(0, 0), size));
        m_view->show();
        QObject::connect(m_view.get(), &QQuickWindow::frameSwapped, [this] { ++m_framesSwapped; });
    }
    ~OrviaSide()
    {
        // The renderer frees its render context before the player goes.
        m_view.reset();
    }

    bool ready() const { return m_view->status() == QQuickView::Ready; }
    Playback& playback() { return m_playback; }
    MpvPlayer& player() { return *m_playback.player(); }
    quint64 framesSwapped() const { return m_framesSwapped; }

    std::optional<double> timeToPicture(const std::function<void()>& action)
    {
        return msUntil(
            m_playback.player(), &MpvPlayer::videoWidthChanged, [this] { return player().videoWidth() > 0; },
            action);
    }

    // Read straight from the core; a benchmark may wait here, the application never does.
    QString property(const char* name) const
    {
        char* value = mpv_get_property_string(m_playback.player()->handle().get(), name);
        const QString text = value ? QString::fromUtf8(value) : QString();
        mpv_free(value);
        return text;
    }

    QStringList optionNames() const
    {
        mpv_node node {};
        QStringList names;
        if (mpv_get_property(m_playback.player()->handle().get(), "options", MPV_FORMAT_NODE, &node) < 0)
            return names;
        if (node.format == MPV_FORMAT_NODE_ARRAY) {
            for (int i = 0; i < node.u.list->num; ++i)
                names.append(QString::fromUtf8(node.u.list->values[i].u.string));
        }
        mpv_free_node_contents(&node);
        return names;
    }

private:
    Playback m_playback;
    QTemporaryDir m_qmlDir;
    std::unique_ptr<QQuickView> m_view;
    quint64 m_framesSwapped = 0;
};

// MpvPlayer's settings as command-line options, in its order: the table set
// after initialisation, the live buffer size, and what attaching a video
// output sets (vo, hwdec, vid), with vo=gpu for libmpv's render API. mpv
// 0.35 has no subs-fallback (the player logs that setting it failed), and
// the program refuses to start with an option it does not know. The
// option comparison printed by the benchmark shows any drift from the core
// Orvia really configures.
QStringList mpvOptions(QSize window)
{
    const QByteArray buffer = QByteArray::number(MpvPlayer::LiveBufferBytes);
    QStringList options { u"--no-config"_s, u"--idle=yes"_s, u"--pause=yes"_s, u"--keep-open=yes"_s,
        u"--audio-display=no"_s, u"--network-timeout=5"_s, u"--scale=bilinear"_s, u"--dscale=bilinear"_s,
        u"--dither=no"_s, u"--cache=yes"_s, u"--cache-on-disk=yes"_s, u"--hr-seek=yes"_s,
        u"--hr-seek-framedrop=no"_s, u"--correct-downscaling=no"_s, u"--linear-downscaling=no"_s,
        u"--sigmoid-upscaling=no"_s, u"--hdr-compute-peak=no"_s, u"--subs-with-matching-audio=yes"_s,
        u"--osc=no"_s, u"--osd-level=0"_s, u"--title=Orvia"_s,
        u"--demuxer-lavf-o=seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
        "protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto]"_s,
        u"--sub-ass=no"_s, u"--sub-visibility=no"_s, u"--secondary-sub-visibility=no"_s,
        u"--video-timing-offset=0"_s, u"--demuxer-max-bytes="_s + QString::fromLatin1(buffer),
        u"--demuxer-max-back-bytes="_s + QString::fromLatin1(buffer), u"--vo=gpu"_s, u"--hwdec=auto"_s,
        u"--vid=auto"_s, u"--ao=null"_s };
    // What libmpv does by default and the command line does not: no terminal
    // output or input. The window exists from the start and stays between
    // streams, as Orvia's does; it sits beside Orvia's on the screen. Debian's
    // mpv has no GLX context, so it draws through EGL on X11 (Qt's xcb
    // windows use GLX; both end in Mesa's llvmpipe here), and it refuses a
    // software renderer unless told otherwise.
    options += { u"--no-terminal"_s, u"--force-window=yes"_s, u"--gpu-context=x11egl"_s, u"--gpu-sw=yes"_s,
        u"--geometry=%1x%2+%3+0"_s.arg(window.width()).arg(window.height()).arg(window.width()) };
    return options;
}

QString mpvVersion(const QString& program)
{
    QProcess process;
    process.start(program, { u"--version"_s });
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).section(u'\n', 0, 0).section(u' ', 0, 1);
}

struct Figures {
    std::vector<double> openMs;
    std::vector<double> zapMs;
    std::vector<double> cpuPercent;
    std::vector<double> framesPerSecond;
    long rssAtMarkKb = -1;
    long rssAtEndKb = -1;
    // After every 10th zap: one reading at zap 10 and one at the end can
    // fall on a high or a low of the allocator's ups and downs.
    QStringList rssEveryTenMb;
    int failures = 0;
    QString picture;
    QString dropped;
    // The busiest threads of each CPU window.
    QStringList threads;
};

void addSample(Figures& figures, std::vector<double>& into, std::optional<double> ms)
{
    if (ms)
        into.push_back(*ms);
    else
        ++figures.failures;
}

class Bench {
public:
    Bench(BenchOptions options, QString mpvProgram, const Catalog<Channel>& catalog)
        : m_options(options)
        , m_mpvProgram(std::move(mpvProgram))
        , m_zapList(channelsOf(catalog, ZapStreams))
        , m_orvia(options.window)
    {
        for (const Channel* channel : m_zapList)
            m_zapUrls.append(channel->url().toQString());
        m_hdIndex = std::max(qsizetype(0), qsizetype(ZapStreams.indexOf(HdStream)));
    }

    bool start(QString& error)
    {
        if (m_zapList.size() != ZapStreams.size()) {
            error = u"the provider's list lacks channels 101-103"_s;
            return false;
        }
        if (!m_orvia.ready()) {
            error = u"the video page did not load"_s;
            return false;
        }
        if (!m_mpv.start(m_mpvProgram, mpvOptions(m_options.window))) {
            error = m_mpv.error();
            return false;
        }
        // Both windows up and both render contexts made before anything is timed.
        if (!orviaOpen()) {
            error = u"Orvia's warm-up open gave no picture"_s;
            return false;
        }
        if (!mpvOpen()) {
            error = u"mpv's warm-up open gave no picture"_s;
            return false;
        }
        orviaStop();
        mpvStop();
        return true;
    }

    void run()
    {
        printOptionDifferences();
        measureOpens();
        measureZaps(
            m_orviaFigures, [this] { return orviaOpen(); }, [this](int) { return orviaZap(); }, getpid());
        orviaStop();
        measureZaps(
            m_mpvFigures, [this] { return mpvOpen(); }, [this](int zap) { return mpvZap(zap); }, m_mpv.pid());
        mpvStop();
        measureCpu();
        printTable();
    }

private:
    const Channel& hdChannel() const { return m_zapList.at(m_hdIndex); }

    std::optional<double> orviaOpen()
    {
        return m_orvia.timeToPicture(
            [this] { m_orvia.playback().play(PlayedChannel::of(hdChannel()), m_zapList); });
    }
    std::optional<double> orviaZap()
    {
        return m_orvia.timeToPicture([this] { m_orvia.playback().step(+1); });
    }
    void orviaStop()
    {
        m_orvia.playback().stop();
        runFor(SettleMs);
    }
    std::optional<double> mpvOpen() { return mpvLoad(m_zapUrls.at(m_hdIndex)); }
    std::optional<double> mpvZap(int zap)
    {
        return mpvLoad(m_zapUrls.at((m_hdIndex + zap) % m_zapUrls.size()));
    }
    std::optional<double> mpvLoad(const QString& url)
    {
        const QString userAgent = u"Orvia/"_s + AppConfig::appVersion();
        return msUntil(
            &m_mpv, &MpvCliPlayer::firstFrameDecoded, [] { return true; },
            [this, &url, &userAgent] { m_mpv.load(url, userAgent); });
    }
    void mpvStop()
    {
        m_mpv.stop();
        runFor(SettleMs);
    }

    // Opens of the 720p channel from a stopped player, the two sides taking
    // turns so that a busy spell of the machine falls on both.
    void measureOpens()
    {
        for (int i = 0; i < m_options.openSamples; ++i) {
            addSample(m_orviaFigures, m_orviaFigures.openMs, orviaOpen());
            orviaStop();
            addSample(m_mpvFigures, m_mpvFigures.openMs, mpvOpen());
            mpvStop();
        }
    }

    // From the 720p channel on through the cycle, each zap while the last
    // channel plays; resident memory after the 10th and the last. zap(i)
    // opens the i-th channel after the first.
    void measureZaps(Figures& figures, const std::function<std::optional<double>()>& open,
        const std::function<std::optional<double>(int)>& zap, pid_t pid)
    {
        if (!open())
            ++figures.failures;
        runFor(m_options.dwellMs);
        for (int i = 1; i <= m_options.zaps; ++i) {
            addSample(figures, figures.zapMs, zap(i));
            runFor(m_options.dwellMs);
            if (i == ZapMemoryMark)
                figures.rssAtMarkKb = residentKb(pid);
            if (i % ZapMemoryMark == 0)
                figures.rssEveryTenMb.append(QString::number(double(residentKb(pid)) / 1024, 'f', 1));
        }
        figures.rssAtEndKb = residentKb(pid);
    }

    // The 720p channel playing in each window in turn, after two seconds of
    // play; the other side is stopped meanwhile.
    void measureCpu()
    {
        for (int round = 0; round < m_options.cpuRounds; ++round) {
            orviaOpen();
            runFor(2000);
            const quint64 framesBefore = m_orvia.framesSwapped();
            const QString dropsBefore = m_orvia.property("frame-drop-count");
            const double orviaCpu = cpuWindow(getpid(), m_orviaFigures);
            m_orviaFigures.cpuPercent.push_back(orviaCpu);
            m_orviaFigures.framesPerSecond.push_back(
                double(m_orvia.framesSwapped() - framesBefore) / m_options.cpuSeconds);
            m_orviaFigures.picture = m_orvia.property("video-params/w") + u'x'
                + m_orvia.property("video-params/h") + u" in "_s + QString::number(m_options.window.width())
                + u'x' + QString::number(m_options.window.height());
            m_orviaFigures.dropped += dropsBefore + u'-' + m_orvia.property("frame-drop-count") + u' ';
            orviaStop();

            mpvOpen();
            runFor(2000);
            const QString mpvDropsBefore = m_mpv.property(u"frame-drop-count"_s).value_or(QString());
            m_mpvFigures.cpuPercent.push_back(cpuWindow(m_mpv.pid(), m_mpvFigures));
            const QHash<QString, QString> shown = m_mpv.properties({ u"video-params/w"_s, u"video-params/h"_s,
                u"osd-width"_s, u"osd-height"_s, u"frame-drop-count"_s });
            m_mpvFigures.picture = shown.value(u"video-params/w"_s) + u'x' + shown.value(u"video-params/h"_s)
                + u" in "_s + shown.value(u"osd-width"_s) + u'x' + shown.value(u"osd-height"_s);
            m_mpvFigures.dropped += mpvDropsBefore + u'-' + shown.value(u"frame-drop-count"_s) + u' ';
            mpvStop();
        }
    }

    double cpuWindow(pid_t pid, Figures& figures)
    {
        // For a profiler attached by hand (perf stat -p PID).
        std::fprintf(
            stderr, "bench_playback: CPU window of %d s for process %d\n", m_options.cpuSeconds, int(pid));
        const auto threadsBefore = threadTimes(pid);
        const double before = cpuSeconds(pid);
        QElapsedTimer wall;
        wall.start();
        runFor(m_options.cpuSeconds * 1000);
        const double used = cpuSeconds(pid) - before;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        figures.threads.append(busiestThreads(threadsBefore, threadTimes(pid), seconds));
        return used / seconds * 100;
    }

    // Every libmpv option whose value differs between Orvia's core and the
    // mpv program, so that a difference in settings cannot hide.
    void printOptionDifferences()
    {
        const QStringList names = m_orvia.optionNames();
        QStringList keys;
        for (const QString& name : names)
            keys.append(u"options/"_s + name);
        const QHash<QString, QString> theirs = m_mpv.properties(keys);
        std::printf("Options that differ between Orvia's core and the mpv program (%lld compared):\n",
            static_cast<long long>(names.size()));
        for (const QString& name : names) {
            const QByteArray key = (u"options/"_s + name).toUtf8();
            const QString ours = m_orvia.property(key.constData());
            const QString mpv = theirs.value(QString::fromUtf8(key), u"(none)"_s);
            if (ours != mpv)
                std::printf(
                    "  %s: Orvia \"%s\", mpv \"%s\"\n", qPrintable(name), qPrintable(ours), qPrintable(mpv));
        }
        std::fflush(stdout);
    }

    void printTable() const
    {
        const Figures& o = m_orviaFigures;
        const Figures& m = m_mpvFigures;
        std::printf("\n| Measure | Orvia median (min-max) | mpv median (min-max) | ratio | target |\n");
        std::printf("|---|---|---|---|---|\n");
        printRow("first decoded frame after play / loadfile, 720p (ms)", o.openMs, m.openMs, 1.2);
        printRow("zap: step / loadfile to the next first frame (ms)", o.zapMs, m.zapMs, 1.2);
        printRow("CPU while the 720p channel plays (% of one core)", o.cpuPercent, m.cpuPercent, 1.3);
        const double growthMb = double(o.rssAtEndKb - o.rssAtMarkKb) / 1024;
        const double mpvGrowthMb = double(m.rssAtEndKb - m.rssAtMarkKb) / 1024;
        std::printf("| resident memory, zap %d -> %d (MB) | %.1f -> %.1f (%+.1f) | %.1f -> %.1f (%+.1f) | | "
                    "growth <= 5 MB: %s |\n",
            ZapMemoryMark, m_options.zaps, double(o.rssAtMarkKb) / 1024, double(o.rssAtEndKb) / 1024,
            growthMb, double(m.rssAtMarkKb) / 1024, double(m.rssAtEndKb) / 1024, mpvGrowthMb,
            growthMb <= 5 ? "met" : "missed");
        std::printf("\nResident memory after every 10th zap (MB): Orvia %s; mpv %s\n",
            qPrintable(o.rssEveryTenMb.join(u' ')), qPrintable(m.rssEveryTenMb.join(u' ')));
        std::printf("Samples: %zu opens and %zu zaps (Orvia), %zu opens and %zu zaps (mpv); timed out: "
                    "Orvia %d, mpv %d.\n",
            o.openMs.size(), o.zapMs.size(), m.openMs.size(), m.zapMs.size(), o.failures, m.failures);
        std::printf(
            "Picture (video in window): Orvia %s, mpv %s. Orvia's window swapped %.1f frames/s (median).\n",
            qPrintable(o.picture), qPrintable(m.picture), median(o.framesPerSecond));
        std::printf("frame-drop-count before-after each CPU window: Orvia %s; mpv %s\n",
            qPrintable(o.dropped), qPrintable(m.dropped));
        std::printf("Busiest threads in each CPU window (%% of one core):\n");
        for (const QString& line : o.threads)
            std::printf("  Orvia: %s\n", qPrintable(line));
        for (const QString& line : m.threads)
            std::printf("  mpv: %s\n", qPrintable(line));
    }

    static void printRow(
        const char* name, const std::vector<double>& ours, const std::vector<double>& theirs, double limit)
    {
        const double ratio = median(theirs) > 0 ? median(ours) / median(theirs) : 0;
        std::printf("| %s | %.1f (%.1f-%.1f) | %.1f (%.1f-%.1f) | %.2f | <= %.1f: %s |\n", name, median(ours),
            minOf(ours), maxOf(ours), median(theirs), minOf(theirs), maxOf(theirs), ratio, limit,
            ratio <= limit ? "met" : "missed");
    }

    BenchOptions m_options;
    QString m_mpvProgram;
    ChannelList m_zapList;
    QStringList m_zapUrls;
    qsizetype m_hdIndex = 0;
    OrviaSide m_orvia;
    MpvCliPlayer m_mpv;
    Figures m_orviaFigures;
    Figures m_mpvFigures;
};

} // namespace

int main(int argc, char** argv)
{
    const QString mpvProgram = QStandardPaths::findExecutable(u"mpv"_s);
    if (mpvProgram.isEmpty()) {
        std::puts("bench_playback: skipped: the mpv program is not installed (apt-get install mpv)");
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("bench_playback: needs an X display; run bench/compare_playback.sh\n", stderr);
        return 2;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    prepareApplication();
    const std::optional<BenchOptions> options = parseOptions(QCoreApplication::arguments());
    if (!options)
        return 2;

    Provider provider;
    if (!provider.start()) {
        std::fputs("bench_playback: orvia-provider did not start\n", stderr);
        return 1;
    }
    const std::optional<Catalog<Channel>> catalog = fetchChannels(provider.base());
    if (!catalog) {
        std::fputs("bench_playback: the provider's list could not be read\n", stderr);
        return 1;
    }
    std::printf("Orvia (libmpv %lu.%lu, VideoItem on the GL scene graph) against %s (--vo=gpu); "
                "orvia-provider at %s\n",
        mpv_client_api_version() >> 16, mpv_client_api_version() & 0xffff, qPrintable(mpvVersion(mpvProgram)),
        qPrintable(provider.base()));
    std::fflush(stdout);

    Bench bench(*options, mpvProgram, *catalog);
    QString error;
    if (!bench.start(error)) {
        std::fprintf(stderr, "bench_playback: %s\n", qPrintable(error));
        return 1;
    }
    bench.run();
    return 0;
}
