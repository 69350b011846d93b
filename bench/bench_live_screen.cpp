// The live screen of the whole application, in a 1920 × 1080 window under
// Xvfb, on the generator's lists served by orvia-provider over loopback:
//
//  1. first_frame_ms: from the catalogue-ready announcement of the
//     application state to the first swapped frame in which the "__all" list
//     shows its first rows. Target: under 100 ms.
//  2. keystroke2_ms, replace2_ms: from the search debounce's timeout
//     (LiveSearch announcing the query in effect) to the swapped frame
//     showing that query's results, for two-word queries typed one key at a
//     time and typed over the query shown. Target: under 16 ms.
//  3. scroll frame times while the list moves by a page per frame for 5 s.
//     Target: no frame over 32 ms.
//  4. resident memory and channel tiles alive, at 10 000 and 100 000 entries:
//     the screen's part must not grow with the list.
//
// The application state is one per process, so every measurement is a fresh
// process: this program starts one orvia-provider per list size, then itself
// once per size and round, and prints the medians. Run:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_live_screen [rounds] [queries]
#include "loopback_fixtures.h"
#include "provider_process.h"

#include "app_main.h"
#include "services/key_value.h"
#include "state/app_state.h"
#include "state/channel_list_model.h"
#include "state/lifecycle.h"
#include "state/live_search.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace orvia;
using namespace orvia::bench;

namespace {

constexpr int WindowWidth = 1920;
constexpr int WindowHeight = 1080;
constexpr int ScrollMs = 5000;
constexpr int SettleMs = 1000;
constexpr int FrameLimitMs = 5000;
constexpr int LoadLimitMs = 120000;
const std::vector<int> ListSizes { 10000, 100000 };
// The targets are set on this list; the smaller one is there for memory and scrolling.
constexpr int SearchedSize = 100000;

// One monotonic clock for both threads; reading a QElapsedTimer is thread-safe.
qint64 nowNs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

double msBetween(qint64 fromNs, qint64 toNs)
{
    return double(toNs - fromNs) / 1e6;
}

// ---- what a child run prints and the parent reads -----------------------------

// One figure per line: "value NAME NUMBER".
void emitValue(const char* name, double value)
{
    std::printf("value %s %.4f\n", name, value);
}

using Figures = std::map<std::string, std::vector<double>>;

Figures parseFigures(const QByteArray& output)
{
    Figures figures;
    static const QRegularExpression line(u"^value (\\S+) (\\S+)$"_s, QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : line.globalMatch(QString::fromUtf8(output)))
        figures[match.captured(1).toStdString()].push_back(match.captured(2).toDouble());
    return figures;
}

// ---- memory -----------------------------------------------------------------------

struct MemoryReading {
    double rssMb = 0;
    // Bytes handed out by malloc and not yet freed, mapped chunks included:
    // unlike the resident size it drops when memory is freed.
    double heapMb = 0;
};

MemoryReading readMemory()
{
    const struct mallinfo2 heap = mallinfo2();
    return { double(statusKb("VmRSS:")) / 1024.0, double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0) };
}

// ---- the window's frames ----------------------------------------------------------

// Times the first swapped frame that shows what a check looks for. The check
// runs as the scene graph synchronises with the items: in the threaded render
// loop on the render thread while the GUI thread waits (so it may read the
// items), in the basic loop on the GUI thread. The frame synchronised then is
// the next one swapped. arm() and disarm() come from the GUI thread between
// synchronisations.
class SwapProbe : public QObject {
public:
    explicit SwapProbe(QQuickWindow& window)
    {
        connect(
            &window, &QQuickWindow::beforeSynchronizing, this, [this] { onSync(); }, Qt::DirectConnection);
        connect(
            &window, &QQuickWindow::frameSwapped, this, [this] { onSwap(); }, Qt::DirectConnection);
    }

    void arm(std::function<bool()> shows)
    {
        m_shows = std::move(shows);
        m_swappedAt.store(-1);
        m_stage.store(Armed, std::memory_order_release);
    }
    void disarm() { m_stage.store(Idle, std::memory_order_release); }
    bool swapped() const { return m_stage.load(std::memory_order_acquire) == Swapped; }
    qint64 swappedAtNs() const { return m_swappedAt.load(); }

private:
    enum Stage { Idle, Armed, Synced, Swapped };

    void onSync()
    {
        if (m_stage.load(std::memory_order_acquire) == Armed && m_shows())
            m_stage.store(Synced, std::memory_order_release);
    }
    void onSwap()
    {
        const qint64 now = nowNs();
        if (m_stage.load(std::memory_order_acquire) != Synced)
            return;
        m_swappedAt.store(now);
        // A disarm() in between wins.
        int synced = Synced;
        m_stage.compare_exchange_strong(synced, Swapped, std::memory_order_acq_rel);
    }

    std::function<bool()> m_shows;
    std::atomic<int> m_stage { Idle };
    std::atomic<qint64> m_swappedAt { -1 };
};

// The swap time of every frame, from the render thread.
class FrameRecorder : public QObject {
public:
    explicit FrameRecorder(QQuickWindow& window)
    {
        connect(
            &window, &QQuickWindow::frameSwapped, this, [this] { onSwap(); }, Qt::DirectConnection);
    }

    void start()
    {
        const std::lock_guard lock(m_lock);
        m_swaps.clear();
        m_recording = true;
    }
    std::vector<qint64> stop()
    {
        const std::lock_guard lock(m_lock);
        m_recording = false;
        return m_swaps;
    }

private:
    void onSwap()
    {
        const qint64 now = nowNs();
        const std::lock_guard lock(m_lock);
        if (m_recording)
            m_swaps.push_back(now);
    }

    std::mutex m_lock;
    std::vector<qint64> m_swaps;
    bool m_recording = false;
};

// ---- looking at the screen's items ---------------------------------------------

QQuickItem* findNamed(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findNamed(child, name))
            return found;
    return nullptr;
}

struct TileCount {
    int alive = 0;
    int visible = 0;
};

void countTiles(QQuickItem* root, TileCount& count, QStringView prefix = u"channelTile_")
{
    if (root->objectName().startsWith(prefix)) {
        ++count.alive;
        if (root->isVisible())
            ++count.visible;
        return;
    }
    const auto children = root->childItems();
    for (QQuickItem* child : children)
        countTiles(child, count, prefix);
}

// The list view is visible and its top row is a delegate showing the row of
// its model at that place: what the frame synchronised now will show.
bool showsTopRow(QQuickItem* list)
{
    if (!list || !list->isVisible())
        return false;
    const auto* model = qobject_cast<const QAbstractItemModel*>(list->property("model").value<QObject*>());
    if (!model || model->rowCount() == 0)
        return false;
    const qreal x = list->property("contentX").toReal() + 1;
    const qreal y = list->property("contentY").toReal() + 1;
    int row = -1;
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(
        list, "indexAt", Qt::DirectConnection, Q_RETURN_ARG(int, row), Q_ARG(qreal, x), Q_ARG(qreal, y));
    QMetaObject::invokeMethod(list, "itemAt", Qt::DirectConnection, Q_RETURN_ARG(QQuickItem*, item),
        Q_ARG(qreal, x), Q_ARG(qreal, y));
    if (row < 0 || !item || !item->isVisible())
        return false;
    return item->property("channelId").toString()
        == model->data(model->index(row, 0), ChannelListModel::ChannelIdRole).toString();
}

void sendKey(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QGuiApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QGuiApplication::sendEvent(window, &release);
}

void sendCharacter(QWindow* window, QChar c)
{
    const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
    sendKey(window, key, Qt::NoModifier, QString(c));
}

// Empties the focused field as a user would: select all, then delete.
void clearField(QWindow* window)
{
    sendKey(window, Qt::Key_A, Qt::ControlModifier, QString());
    sendKey(window, Qt::Key_Backspace, Qt::NoModifier, QString());
}

// ---- the application's surroundings ---------------------------------------------

// The companion service of a device with one M3U playlist, the list at listUrl.
std::map<std::string, std::string> companionAnswers(const QString& listUrl)
{
    const std::string device = R"("device_code":"BENCH1","device_key":"KEY1")";
    return {
        { "/api/v1/device/register", "{\"token\":\"bench-token\"," + device + "}" },
        { "/api/v1/device/status", "{" + device + ",\"playlist_count\":1}" },
        { "/api/v1/playlists",
            R"({"data":[{"id":1,"name":"Bench","type":"m3u","url":")" + listUrl.toStdString()
                + R"(","epg_url":null}]})" },
    };
}

// Loopback addresses go direct; every other one through a proxy that refuses
// at once. The generated list's logos point at made-up hosts: their downloads
// fail without a name lookup or a connection leaving the machine, so the
// figures do not depend on the outside network (bench_logo_scroll measures
// logos that do load).
class LoopbackOnlyProxies : public QNetworkProxyFactory {
public:
    explicit LoopbackOnlyProxies(quint16 refusingPort)
        : m_refusing(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, refusingPort)
    {
    }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QHostAddress host(query.peerHostName());
        if (host.isLoopback() || query.peerHostName() == u"localhost")
            return { QNetworkProxy(QNetworkProxy::NoProxy) };
        return { m_refusing };
    }

private:
    QNetworkProxy m_refusing;
};

// A loopback port with nobody listening on it.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// ---- one run: the screen over one list --------------------------------------------

// When the application state announced the catalogue ready. Its first
// announcement of the load's end resets the shown channels' model, then says
// liveChanged, then catalogStatusChanged: the clock starts at the first of
// them, and the memory is read there (the screen still shows its loading view).
class ReadyClock : public QObject {
public:
    explicit ReadyClock(AppState& state)
        : m_state(state)
    {
        connect(
            state.shownChannels(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { seen(false); });
        connect(&state, &AppState::liveChanged, this, [this] { seen(false); });
        connect(&state, &AppState::catalogStatusChanged, this, [this] {
            if (m_state.catalogLoading() && m_loadingAt < 0) {
                m_loadingAt = nowNs();
                m_beforeCatalogue = readMemory();
            }
            seen(true);
        });
    }

    bool started() const { return m_readyAt.load() >= 0; }
    qint64 readyAtNs() const { return m_readyAt.load(); }
    qint64 statusAtNs() const { return m_statusAt; }
    qint64 loadingAtNs() const { return m_loadingAt; }
    // What reading the memory at the start cost the measured stretch.
    double readingMs() const { return m_readingMs; }
    const MemoryReading& beforeCatalogue() const { return m_beforeCatalogue; }
    const MemoryReading& withCatalogue() const { return m_withCatalogue; }

private:
    void seen(bool status)
    {
        if (m_state.catalogLoading() || m_state.channelCount() == 0)
            return;
        if (m_readyAt.load() < 0) {
            const qint64 now = nowNs();
            m_withCatalogue = readMemory();
            m_readingMs = msBetween(now, nowNs());
            m_readyAt.store(now);
        }
        if (status && m_statusAt < 0)
            m_statusAt = nowNs();
    }

    AppState& m_state;
    std::atomic<qint64> m_readyAt { -1 };
    qint64 m_statusAt = -1;
    qint64 m_loadingAt = -1;
    double m_readingMs = 0;
    MemoryReading m_beforeCatalogue;
    MemoryReading m_withCatalogue;
};

// The first two words of the names of channels spread over those shown
// (an adult channel is found by nobody).
QStringList twoWordQueries(const AppState& state, int wanted)
{
    QStringList queries;
    if (wanted <= 0)
        return queries;
    const ChannelList channels = state.live().allChannels();
    const auto size = std::size_t(channels.size());
    const std::size_t step = std::max<std::size_t>(1, size / std::size_t(wanted * 4));
    static const QRegularExpression blanks(u"\\s+"_s);
    for (std::size_t i = step / 2; i < size && queries.size() < wanted; i += step) {
        const Channel& channel = channels.at(qsizetype(i));
        if (!state.live().channelVisible(channel))
            continue;
        const QStringList words = channel.displayName().toQString().split(blanks, Qt::SkipEmptyParts);
        if (words.size() < 2 || words[1].size() < 3)
            continue;
        const QString query = words[0] + u' ' + words[1];
        if (!queries.contains(query, Qt::CaseInsensitive))
            queries.append(query);
    }
    return queries;
}

class ScreenRun {
public:
    ScreenRun(const QString& listUrl, int queries)
        : m_companion(companionAnswers(listUrl))
        , m_queries(queries)
    {
    }

    int run();

private:
    bool start();
    bool measureFirstFrame();
    void measureMemoryShown();
    void measureSearch();
    bool typeAndMeasure(LiveSearch& search, QQuickItem* results, const std::function<void()>& type,
        const std::string& figure);
    void measureScroll();
    QQuickItem* root() const { return m_view->rootObject(); }

    LoopbackProvider m_companion;
    int m_queries;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    AppState* m_state = nullptr;
    std::unique_ptr<ReadyClock> m_ready;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<SwapProbe> m_probe;
    std::unique_ptr<FrameRecorder> m_frames;
    QQuickItem* m_channelList = nullptr;
    int m_unchangedKeystrokes = 0;
};

int ScreenRun::run()
{
    if (!start() || !measureFirstFrame())
        return 1;
    measureMemoryShown();
    measureSearch();
    measureScroll();
    return 0;
}

bool ScreenRun::start()
{
    AppState::Dependencies dependencies;
    dependencies.serviceUrl = u"http://127.0.0.1:%1"_s.arg(m_companion.port());
    dependencies.secureBackend = std::make_shared<MemoryKeyValue>();
    dependencies.prefsPath = m_dir.filePath(u"prefs.ini"_s);
    dependencies.lifecycle = &m_lifecycle;
    dependencies.osVersion = u"bench"_s;
    AppState::setSharedDependencies(std::move(dependencies));
    // Made before the user interface, so that the clock hears the state's
    // announcements before the screens do.
    m_state = AppState::create(nullptr, nullptr);
    m_ready = std::make_unique<ReadyClock>(*m_state);

    prepareApplication();
    m_view = std::make_unique<QQuickView>();
    m_probe = std::make_unique<SwapProbe>(*m_view);
    m_frames = std::make_unique<FrameRecorder>(*m_view);
    // The screen's rows are on the first frame after the catalogue arrives:
    // the check is armed before anything loads.
    m_probe->arm([this] {
        if (!m_ready->started())
            return false;
        if (!m_channelList)
            m_channelList = findNamed(root(), u"channelList"_s);
        return showsTopRow(m_channelList);
    });
    if (!startUserInterface(*m_view)) {
        std::fputs("the user interface did not start\n", stderr);
        return false;
    }
    m_view->setMinimumSize(QSize(WindowWidth, WindowHeight));
    m_view->setGeometry(0, 0, WindowWidth, WindowHeight);
    return true;
}

bool ScreenRun::measureFirstFrame()
{
    if (!spinUntil([this] { return m_probe->swapped(); }, LoadLimitMs)) {
        std::fprintf(stderr, "no frame with the list: phase %d, loading %d, error \"%s\", %d channels\n",
            int(m_state->phase()), int(m_state->catalogLoading()), qPrintable(m_state->catalogError()),
            m_state->channelCount());
        return false;
    }
    m_probe->disarm();
    emitValue("channels", m_state->channelCount());
    emitValue("window_width", m_view->width());
    emitValue("window_height", m_view->height());
    emitValue("load_ms", msBetween(m_ready->loadingAtNs(), m_ready->readyAtNs()));
    emitValue("first_frame_ms", msBetween(m_ready->readyAtNs(), m_probe->swappedAtNs()));
    emitValue("status_to_frame_ms", msBetween(m_ready->statusAtNs(), m_probe->swappedAtNs()));
    emitValue("memory_reading_ms", m_ready->readingMs());
    emitValue("rss_before_catalogue_mb", m_ready->beforeCatalogue().rssMb);
    emitValue("heap_before_catalogue_mb", m_ready->beforeCatalogue().heapMb);
    emitValue("rss_with_catalogue_mb", m_ready->withCatalogue().rssMb);
    emitValue("heap_with_catalogue_mb", m_ready->withCatalogue().heapMb);
    return true;
}

void ScreenRun::measureMemoryShown()
{
    // Logo requests, the preview and the first paint settle.
    spinUntil([] { return false; }, SettleMs);
    const MemoryReading shown = readMemory();
    emitValue("rss_shown_mb", shown.rssMb);
    emitValue("heap_shown_mb", shown.heapMb);
    TileCount tiles;
    countTiles(root(), tiles);
    emitValue("tiles_alive", tiles.alive);
    emitValue("tiles_visible", tiles.visible);
    TileCount pickerRows;
    countTiles(root(), pickerRows, u"category_");
    emitValue("picker_rows_alive", pickerRows.alive);
    emitValue("list_height", m_channelList->height());
}

void ScreenRun::measureSearch()
{
    if (m_queries <= 0)
        return;
    auto* search = root()->findChild<LiveSearch*>();
    QQuickItem* field = findNamed(root(), u"searchField"_s);
    QQuickItem* results = findNamed(root(), u"searchResults"_s);
    auto* input = field ? field->property("fieldFocus").value<QQuickItem*>() : nullptr;
    if (!search || !results || !input) {
        std::fputs("the search field or its results were not found\n", stderr);
        return;
    }
    m_view->requestActivate();
    spinUntil([this] { return m_view->isActive(); }, 2000);
    input->forceActiveFocus();

    const QStringList queries = twoWordQueries(*m_state, m_queries);
    // One key at a time, each key's debounce running out.
    for (const QString& query : queries) {
        clearField(m_view.get());
        spinUntil([search] { return search->text().isEmpty(); }, FrameLimitMs);
        spinUntil([] { return false; }, 100);
        for (const QChar c : query) {
            const auto typeOne = [this, c] { sendCharacter(m_view.get(), c); };
            if (!typeAndMeasure(*search, results, typeOne, "keystroke"))
                break;
        }
    }
    // A two-word query typed over the one shown, faster than the debounce:
    // one search, whose rows replace the rows of the query before.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& query : queries) {
            const auto typeOver = [this, &query] {
                sendKey(m_view.get(), Qt::Key_A, Qt::ControlModifier, QString());
                for (const QChar c : query)
                    sendCharacter(m_view.get(), c);
            };
            typeAndMeasure(*search, results, typeOver, "replace");
        }
    }
    clearField(m_view.get());
    emitValue("queries", double(queries.size()));
    emitValue("unchanged_keystrokes", m_unchangedKeystrokes);
}

// Types with type() and times the end of the debounce that follows to the
// frame showing its results: figure + "1_ms" for a one-word query, + "2_ms"
// for two words, and the search alone (the query announced to the results
// made) as "_search_ms". A query whose rows are those shown already (a
// trailing blank, or a longer query whose first 300 are the same) changes
// nothing on screen: it is counted, not timed.
bool ScreenRun::typeAndMeasure(
    LiveSearch& search, QQuickItem* results, const std::function<void()>& type, const std::string& figure)
{
    qint64 firedAt = -1;
    qint64 searchedAt = -1;
    bool reset = false;
    bool unchanged = false;
    QObject context;
    QObject::connect(&search, &LiveSearch::queryChanged, &context, [&] {
        firedAt = nowNs();
        reset = false;
        m_probe->arm([results] { return showsTopRow(results); });
    });
    QObject::connect(search.channels(), &QAbstractItemModel::modelReset, &context, [&] { reset = true; });
    QObject::connect(&search, &LiveSearch::resultsChanged, &context, [&] {
        if (firedAt < 0 || searchedAt >= 0)
            return;
        searchedAt = nowNs();
        if (!reset || search.view() != LiveSearch::View::Results) {
            m_probe->disarm();
            unchanged = true;
        }
    });

    type();
    const bool done = spinUntil(
        [&] { return unchanged || m_probe->swapped(); }, int(LiveSearch::Debounce.count()) + FrameLimitMs);
    m_probe->disarm();
    if (!done) {
        std::fprintf(stderr, "no frame with the results for \"%s\"\n", qPrintable(search.text()));
        return false;
    }
    if (unchanged) {
        ++m_unchangedKeystrokes;
        return true;
    }
    static const QRegularExpression twoWords(u"\\S\\s+\\S"_s);
    const std::string name = figure + (search.query().contains(twoWords) ? "2" : "1");
    emitValue((name + "_ms").c_str(), msBetween(firedAt, m_probe->swappedAtNs()));
    emitValue((name + "_search_ms").c_str(), msBetween(firedAt, searchedAt));
    emitValue((name + "_rows").c_str(), search.channels()->count());
    return true;
}

void ScreenRun::measureScroll()
{
    if (QQuickItem* cancel = findNamed(root(), u"cancelSearch"_s))
        QMetaObject::invokeMethod(cancel, "clicked");
    QQuickItem* list = m_channelList;
    m_probe->arm([list] { return showsTopRow(list); });
    spinUntil([this] { return m_probe->swapped(); }, FrameLimitMs);
    m_probe->disarm();
    list->setProperty("contentY", list->property("originY"));
    spinUntil([] { return false; }, 300);

    // A page per frame: each swap moves the list on by its height, and the
    // move asks for the next frame. At the end it starts again at the top.
    int pages = 0;
    bool scrolling = true;
    QObject driver;
    const auto nextPage = [&] {
        if (!scrolling)
            return;
        const qreal origin = list->property("originY").toReal();
        const qreal last = origin + list->property("contentHeight").toReal() - list->height();
        const qreal next = list->property("contentY").toReal() + list->height();
        list->setProperty("contentY", next > last ? origin : next);
        ++pages;
    };
    QObject::connect(m_view.get(), &QQuickWindow::frameSwapped, &driver, nextPage, Qt::QueuedConnection);
    StallMeter stalls;
    stalls.start();
    m_frames->start();
    nextPage();
    spinUntil([] { return false; }, ScrollMs);
    scrolling = false;
    const std::vector<qint64> swaps = m_frames->stop();
    emitValue("scroll_max_stall_ms", stalls.stop());
    for (std::size_t i = 1; i < swaps.size(); ++i)
        emitValue("frame_ms", msBetween(swaps[i - 1], swaps[i]));
    emitValue("scroll_pages", pages);
    emitValue("list_height_after_scroll", list->height());
    TileCount tiles;
    countTiles(root(), tiles);
    emitValue("tiles_alive_after_scroll", tiles.alive);
    const MemoryReading scrolled = readMemory();
    emitValue("rss_after_scroll_mb", scrolled.rssMb);
    emitValue("heap_after_scroll_mb", scrolled.heapMb);
}

int runScreen(int argc, char** argv, const QString& listUrl, int queries)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // A debug line per request would be measured too.
    QLoggingCategory::setFilterRules(u"orvia.*.debug=false"_s);
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyProxies(closedPort()));
    ScreenRun run(listUrl, queries);
    const int code = run.run();
    std::fflush(stdout);
    // The window's close hooks, the players and the engine are not measured.
    std::_Exit(code);
}

// ---- the parent: providers, runs and the table ------------------------------------

struct Stats {
    double median = 0;
    double p90 = 0;
    double p99 = 0;
    double min = 0;
    double max = 0;
    std::size_t count = 0;
};

double percentile(const std::vector<double>& sorted, double share)
{
    const auto at = std::size_t(std::ceil(share * double(sorted.size()))) - 1;
    return sorted[std::min(at, sorted.size() - 1)];
}

Stats statsOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return { median(values), percentile(values, 0.90), percentile(values, 0.99), values.front(),
        values.back(), values.size() };
}

// Every round's figures of one list size, pooled by name.
using Pooled = std::map<std::string, std::vector<double>>;

void pool(Pooled& into, const Figures& round)
{
    for (const auto& [name, values] : round)
        into[name].insert(into[name].end(), values.begin(), values.end());
}

std::vector<double> pooled(const Pooled& figures, const std::string& name)
{
    const auto it = figures.find(name);
    return it == figures.end() ? std::vector<double>() : it->second;
}

std::optional<Figures> runChild(const QString& listUrl, int queries)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        { u"--screen"_s, listUrl, u"--queries"_s, QString::number(queries) });
    if (!child.waitForFinished(10 * 60 * 1000)) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    return parseFigures(child.readAllStandardOutput());
}

void printRow(
    const char* label, const std::vector<Pooled>& sizes, const std::function<QString(const Pooled&)>& cell)
{
    std::printf("| %s |", label);
    for (const Pooled& figures : sizes)
        std::printf(" %s |", qPrintable(cell(figures)));
    std::printf("\n");
}

QString number(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

// Median over the rounds, with the range.
QString roundsCell(const Pooled& figures, const std::string& name, int decimals = 1)
{
    const Stats stats = statsOf(pooled(figures, name));
    if (stats.count == 0)
        return u"–"_s;
    if (stats.count == 1)
        return number(stats.median, decimals);
    return number(stats.median, decimals) + u" ("_s + number(stats.min, decimals) + u"–"_s
        + number(stats.max, decimals) + u')';
}

QString differenceCell(const Pooled& figures, const std::string& from, const std::string& to)
{
    const std::vector<double> a = pooled(figures, from);
    const std::vector<double> b = pooled(figures, to);
    std::vector<double> differences;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        differences.push_back(b[i] - a[i]);
    const Stats stats = statsOf(differences);
    if (stats.count == 0)
        return u"–"_s;
    return number(stats.median) + u" ("_s + number(stats.min) + u"–"_s + number(stats.max) + u')';
}

QString distributionCell(const Pooled& figures, const std::string& name)
{
    const Stats stats = statsOf(pooled(figures, name));
    if (stats.count == 0)
        return u"–"_s;
    return number(stats.median, 2) + u" / "_s + number(stats.p90, 2) + u" / "_s + number(stats.p99, 2)
        + u" / "_s + number(stats.max, 2) + u" (n "_s + QString::number(stats.count) + u')';
}

QString overCell(const Pooled& figures, const std::string& name, double limit)
{
    const std::vector<double> values = pooled(figures, name);
    const auto over = std::count_if(values.begin(), values.end(), [limit](double v) { return v > limit; });
    return QString::number(over) + u" of "_s + QString::number(values.size());
}

void printTable(int rounds, const std::vector<Pooled>& sizes)
{
    std::printf("\nLive screen, %d rounds (a fresh process per list size and round); "
                "cells: median over the rounds (range), or median / p90 / p99 / max over every sample\n\n",
        rounds);
    std::printf("| Figure |");
    for (int entries : ListSizes)
        std::printf(" %d entries |", entries);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < ListSizes.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    printRow("window, points", sizes, [](const Pooled& f) {
        return roundsCell(f, "window_width", 0) + u" × "_s + roundsCell(f, "window_height", 0);
    });
    printRow("channel list height, points", sizes,
        [](const Pooled& f) { return roundsCell(f, "list_height", 0); });
    printRow("channels", sizes, [](const Pooled& f) { return roundsCell(f, "channels", 0); });
    printRow("catalogue load (loading → ready), ms", sizes,
        [](const Pooled& f) { return roundsCell(f, "load_ms", 0); });
    printRow("1. ready → first frame with rows, ms", sizes,
        [](const Pooled& f) { return roundsCell(f, "first_frame_ms"); });
    printRow("   catalogStatusChanged → that frame, ms", sizes,
        [](const Pooled& f) { return roundsCell(f, "status_to_frame_ms"); });
    printRow("   memory reading inside it, ms", sizes,
        [](const Pooled& f) { return roundsCell(f, "memory_reading_ms", 2); });
    printRow("2. two-word query typed key by key: debounce → frame, ms", sizes,
        [](const Pooled& f) { return distributionCell(f, "keystroke2_ms"); });
    printRow("   of which the search and its rows, ms", sizes,
        [](const Pooled& f) { return distributionCell(f, "keystroke2_search_ms"); });
    printRow("   two-word query typed over another: debounce → frame, ms", sizes,
        [](const Pooled& f) { return distributionCell(f, "replace2_ms"); });
    printRow("   of which the search and its rows, ms", sizes,
        [](const Pooled& f) { return distributionCell(f, "replace2_search_ms"); });
    printRow("   two-word samples over 16 ms", sizes, [](const Pooled& f) {
        return overCell(f, "keystroke2_ms", 16) + u", "_s + overCell(f, "replace2_ms", 16);
    });
    printRow("   one-word query key by key: debounce → frame, ms", sizes,
        [](const Pooled& f) { return distributionCell(f, "keystroke1_ms"); });
    printRow("   keystrokes not timed (rows unchanged, or none found)", sizes,
        [](const Pooled& f) { return roundsCell(f, "unchanged_keystrokes", 0); });
    printRow("3. scroll, a page per frame: frame time, ms", sizes,
        [](const Pooled& f) { return distributionCell(f, "frame_ms"); });
    printRow("   frames over 32 ms", sizes, [](const Pooled& f) { return overCell(f, "frame_ms", 32); });
    printRow("   pages per round", sizes, [](const Pooled& f) { return roundsCell(f, "scroll_pages", 0); });
    printRow("   worst UI-thread stall while scrolling, ms", sizes,
        [](const Pooled& f) { return roundsCell(f, "scroll_max_stall_ms"); });
    printRow("4. RSS before the catalogue, MB", sizes,
        [](const Pooled& f) { return roundsCell(f, "rss_before_catalogue_mb"); });
    printRow("   RSS with the catalogue, screen loading, MB", sizes,
        [](const Pooled& f) { return roundsCell(f, "rss_with_catalogue_mb"); });
    printRow("   RSS with the list shown (+1 s), MB", sizes,
        [](const Pooled& f) { return roundsCell(f, "rss_shown_mb"); });
    printRow("   catalogue: RSS with − before, MB", sizes, [](const Pooled& f) {
        return differenceCell(f, "rss_before_catalogue_mb", "rss_with_catalogue_mb");
    });
    printRow("   screen: RSS shown − with catalogue, MB", sizes,
        [](const Pooled& f) { return differenceCell(f, "rss_with_catalogue_mb", "rss_shown_mb"); });
    printRow("   catalogue: heap in use with − before, MB", sizes, [](const Pooled& f) {
        return differenceCell(f, "heap_before_catalogue_mb", "heap_with_catalogue_mb");
    });
    printRow("   screen: heap in use shown − with catalogue, MB", sizes,
        [](const Pooled& f) { return differenceCell(f, "heap_with_catalogue_mb", "heap_shown_mb"); });
    printRow("   channel tiles alive / visible when shown", sizes, [](const Pooled& f) {
        return number(statsOf(pooled(f, "tiles_alive")).median, 0) + u" / "_s
            + number(statsOf(pooled(f, "tiles_visible")).median, 0);
    });
    printRow("   category picker rows alive when shown", sizes,
        [](const Pooled& f) { return roundsCell(f, "picker_rows_alive", 0); });
    printRow("   channel tiles alive after the scroll", sizes,
        [](const Pooled& f) { return roundsCell(f, "tiles_alive_after_scroll", 0); });
    printRow("   RSS after the scroll, MB", sizes,
        [](const Pooled& f) { return roundsCell(f, "rss_after_scroll_mb"); });
    printRow("   heap in use after the scroll − shown, MB", sizes,
        [](const Pooled& f) { return differenceCell(f, "heap_shown_mb", "heap_after_scroll_mb"); });
}

int runAll(int argc, char** argv, int rounds, int queries)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir media;
    std::vector<std::unique_ptr<orvia::testing::ProviderProcess>> providers;
    for (int entries : ListSizes) {
        auto provider = std::make_unique<orvia::testing::ProviderProcess>();
        // The first start makes the streams' media with ffmpeg; later ones find it.
        if (!provider->start({ u"--port"_s, u"0"_s, u"--media-dir"_s, media.path(), u"--catalogue"_s,
                                 QString::number(entries) },
                10 * 60 * 1000)) {
            std::fprintf(stderr, "orvia-provider did not start: %s\n", provider->standardError().constData());
            return 1;
        }
        providers.push_back(std::move(provider));
    }

    std::vector<Pooled> sizes(ListSizes.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t size = 0; size < ListSizes.size(); ++size) {
            const QString listUrl = providers[size]->baseUrl() + u"/catalogue.m3u"_s;
            const std::optional<Figures> figures
                = runChild(listUrl, ListSizes[size] == SearchedSize ? queries : 0);
            if (!figures) {
                std::fprintf(stderr, "the run over %d entries failed\n", ListSizes[size]);
                return 1;
            }
            std::fprintf(stderr, "round %d, %d entries: first frame %.1f ms\n", round + 1, ListSizes[size],
                figures->count("first_frame_ms") ? figures->at("first_frame_ms").front() : -1.0);
            pool(sizes[size], *figures);
        }
    }
    for (const auto& provider : providers)
        provider->stop();
    printTable(rounds, sizes);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("needs an X display: run it under xvfb-run\n", stderr);
        return 77;
    }
    if (argc >= 3 && std::string(argv[1]) == "--screen") {
        const int queries = argc >= 5 && std::string(argv[3]) == "--queries" ? std::atoi(argv[4]) : 10;
        return runScreen(argc, argv, QString::fromLocal8Bit(argv[2]), queries);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int queries = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    return runAll(argc, argv, rounds, queries);
}
