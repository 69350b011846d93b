/*
 * Drives a libmpv core from the GUI thread and mirrors its state in members that raise a signal
 * when they change. Start-up creates and configures the core and observes a fixed set of
 * properties. After that, requests go out asynchronously under a numbered reply, and libmpv's
 * wake-up callback posts drainEvents, which hands events to handleEvent and on to the setters.
 * Opening waits while video output is attached but not ready. dispose() ends this, after which the
 * handle is empty and nothing more is sent to the core.
 */
#include "services/mpv_player.h"

#include "core/config.h"
#include "core/logging.h"
#include "services/mpv_log_filter.h"
#include "services/mpv_node.h"
#include "services/mpv_properties.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QStandardPaths>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvia {

namespace {

struct Setting {
    const char* name;
    const char* value;
};

// Set after mpv_initialize, all as strings; the buffer sizes are added apart.
constexpr std::array Settings {
    Setting { "idle", "yes" },
    Setting { "pause", "yes" },
    Setting { "keep-open", "yes" },
    Setting { "audio-display", "no" },
    Setting { "network-timeout", "5" },
    Setting { "scale", "bilinear" },
    Setting { "dscale", "bilinear" },
    Setting { "dither", "no" },
    Setting { "cache", "yes" },
    Setting { "cache-on-disk", "yes" },
    Setting { "hr-seek", "yes" },
    Setting { "hr-seek-framedrop", "no" },
    Setting { "correct-downscaling", "no" },
    Setting { "linear-downscaling", "no" },
    Setting { "sigmoid-upscaling", "no" },
    Setting { "hdr-compute-peak", "no" },
    Setting { "subs-fallback", "yes" },
    Setting { "subs-with-matching-audio", "yes" },
    Setting { "osc", "no" },
    Setting { "osd-level", "0" },
    Setting { "title", "Orvia" },
    Setting { "vo", "null" },
    // "file" is deliberately not whitelisted: the application never plays
    // local files, and with it a remote playlist could make the demuxer open
    // files of this machine.
    Setting { "demuxer-lavf-o",
        "seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
        "protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto]" },
    Setting { "sub-ass", "no" },
    // The view draws sub-text itself; libmpv still updates it when hidden.
    Setting { "sub-visibility", "no" },
    Setting { "secondary-sub-visibility", "no" },
    // By default mpv_render_context_render sleeps until the frame is due
    // (about 30 ms a call), which stalls Qt's render thread. With no timing
    // offset, and the renderer passing BLOCK_FOR_TARGET_TIME = 0, a render
    // costs about half a millisecond.
    Setting { "video-timing-offset", "0" },
    // libmpv hands an address it cannot open to yt-dlp, an outside program,
    // and provider addresses carry the account's credentials.
    Setting { "ytdl", "no" },
};

struct Observation {
    mpv::Observed id;
    const char* name;
    mpv_format format;
};

// Each format has to match the reader that handlePropertyChange uses for that id. Were Duration
// observed as INT64, doubleOf would return 0.0 for each change without any message.
constexpr std::array Observations {
    Observation { mpv::Observed::Pause, mpv::Pause, MPV_FORMAT_FLAG },
    Observation { mpv::Observed::CoreIdle, mpv::CoreIdle, MPV_FORMAT_FLAG },
    Observation { mpv::Observed::EofReached, mpv::EofReached, MPV_FORMAT_FLAG },
    Observation { mpv::Observed::TimePos, mpv::TimePos, MPV_FORMAT_DOUBLE },
    Observation { mpv::Observed::Duration, mpv::Duration, MPV_FORMAT_DOUBLE },
    Observation { mpv::Observed::PausedForCache, mpv::PausedForCache, MPV_FORMAT_FLAG },
    Observation { mpv::Observed::TrackList, mpv::TrackList, MPV_FORMAT_NODE },
    Observation { mpv::Observed::Aid, mpv::Aid, MPV_FORMAT_NODE },
    Observation { mpv::Observed::Sid, mpv::Sid, MPV_FORMAT_NODE },
    Observation { mpv::Observed::VideoWidth, mpv::VideoWidth, MPV_FORMAT_INT64 },
    Observation { mpv::Observed::SubText, mpv::SubText, MPV_FORMAT_STRING },
};

// An unavailable property arrives with format MPV_FORMAT_NONE and no data, so this and the readers
// below test the format before they touch data and fall back to false, 0 or an empty value.
bool flagOf(const mpv_event_property& property)
{
    return property.format == MPV_FORMAT_FLAG && *static_cast<int*>(property.data) != 0;
}

double doubleOf(const mpv_event_property& property)
{
    return property.format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(property.data) : 0.0;
}

qint64 intOf(const mpv_event_property& property)
{
    return property.format == MPV_FORMAT_INT64 ? *static_cast<qint64*>(property.data) : 0;
}

QString stringOf(const mpv_event_property& property)
{
    return property.format == MPV_FORMAT_STRING ? QString::fromUtf8(*static_cast<char**>(property.data))
                                                : QString();
}

QVariant nodeOf(const mpv_event_property& property)
{
    return property.format == MPV_FORMAT_NODE ? variantFromNode(*static_cast<mpv_node*>(property.data))
                                              : QVariant();
}

// aid and sid are a track id, or "no"/false when none is selected.
int trackIdOf(const mpv_event_property& property)
{
    // An INT64 node becomes a LongLong, so track 2 gives 2; a value of another type gives 0.
    const QVariant value = nodeOf(property);
    return value.typeId() == QMetaType::LongLong ? value.toInt() : 0;
}

QString diskCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/mpv"_s;
}

QString userAgent()
{
    return u"Orvia/"_s + AppConfig::appVersion();
}

} // namespace

MpvPlayer::MpvPlayer(qint64 bufferBytes, QObject* parent)
    : QObject(parent)
{
    if (!createCore(bufferBytes)) {
        // A core that failed to initialise is already in m_handle and is let go here. The empty
        // handle then marks the player as unusable.
        m_handle.reset();
        return;
    }
    observeProperties();
    mpv_set_wakeup_callback(
        m_handle.get(),
        [](void* context) {
            // Runs on a libmpv thread: only post; the GUI thread drains.
            QMetaObject::invokeMethod(
                static_cast<MpvPlayer*>(context), &MpvPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
}

// The renderer may still hold the core, so the wake-up callback, which carries a raw pointer to
// this object, has to be taken off before the object goes. After an earlier dispose() this does
// nothing.
MpvPlayer::~MpvPlayer()
{
    dispose();
}

// Start-up is the one place that talks to the core synchronously: the
// settings must be in place before the first stream.
bool MpvPlayer::createCore(qint64 bufferBytes)
{
    mpv_handle* core = mpv_create();
    if (!core) {
        qCCritical(lcMpv) << "mpv_create failed (is LC_NUMERIC \"C\"?)";
        return false;
    }
    // Owned from here on, so the failure return below needs no clean-up of its own: the
    // constructor resets m_handle and the deleter destroys the core.
    m_handle = adoptMpvHandle(core);
    // Set before mpv_initialize, so that no video track is chosen until attachVideoOutput() sets
    // vid to auto.
    mpv_set_option_string(core, mpv::Vid, "no");
    if (const int status = mpv_initialize(core); status < 0) {
        qCCritical(lcMpv) << "mpv_initialize failed:" << mpv_error_string(status);
        return false;
    }
    const QByteArray buffer = QByteArray::number(bufferBytes);
    for (const Setting& setting : Settings) {
        const int status = mpv_set_property_string(core, setting.name, setting.value);
        // Older libmpv versions lack some settings (subs-fallback came with
        // 0.36); playback works without them, so that is no warning.
        if (status == MPV_ERROR_PROPERTY_NOT_FOUND)
            qCDebug(lcMpv) << "this libmpv has no setting" << setting.name;
        else if (status < 0)
            qCWarning(lcMpv) << "setting" << setting.name << "failed:" << mpv_error_string(status);
    }
    // cache-on-disk needs a folder to put its file in; libmpv has none of its own.
    const QString cacheFolder = diskCacheFolder();
    if (QDir().mkpath(cacheFolder))
        mpv_set_property_string(core, "cache-dir", QFile::encodeName(cacheFolder).constData());
    else
        qCWarning(lcMpv) << "no folder for the disk cache:" << cacheFolder;
    // Both directions get the whole amount: with bufferBytes 50000000 the limit is 50000000 bytes
    // ahead of the position and as many behind it.
    mpv_set_property_string(core, "demuxer-max-bytes", buffer.constData());
    mpv_set_property_string(core, "demuxer-max-back-bytes", buffer.constData());
    mpv_request_log_messages(core, "error");
    return true;
}

void MpvPlayer::observeProperties()
{
    for (const Observation& observation : Observations)
        mpv_observe_property(
            m_handle.get(), static_cast<std::uint64_t>(observation.id), observation.name, observation.format);
}

// Switches video on, once: later calls return at the flag. From here until videoOutputReady() is
// called, open() holds the stream back.
void MpvPlayer::attachVideoOutput()
{
    if (!m_handle || m_videoAttached)
        return;
    m_videoAttached = true;
    setProperty(QString::fromLatin1(mpv::Vo), u"libmpv"_s);
    setProperty(QString::fromLatin1(mpv::Hwdec), u"auto"_s);
    setProperty(QString::fromLatin1(mpv::Vid), u"auto"_s);
}

// Releases the stream that open() held back. The exchange empties m_pendingOpen before loading, so
// a second call does not load it again.
void MpvPlayer::videoOutputReady()
{
    m_videoReady = true;
    if (auto pending = std::exchange(m_pendingOpen, std::nullopt))
        loadFile(pending->url, pending->startSeconds);
}

// Resets what belonged to the previous stream, then loads or waits. One open at most is pending
// and a newer one replaces it: open A, then B, before the output is ready, and only B is loaded.
void MpvPlayer::open(const QString& url, std::optional<double> startSeconds)
{
    if (!m_handle)
        return;
    setVideoWidth(0);
    setCompleted(false);
    setOpening(true);
    // With vo=libmpv and no render context, libmpv cannot set up its video output and plays on
    // without a picture. A player with no video attached has nothing to wait for and loads at
    // once.
    if (m_videoAttached && !m_videoReady) {
        qCDebug(lcMpv) << "waiting for the render context before opening" << redactUrl(url);
        m_pendingOpen = PendingOpen { url, startSeconds };
        return;
    }
    loadFile(url, startSeconds);
}

void MpvPlayer::loadFile(const QString& url, std::optional<double> startSeconds)
{
    // The options apply to this file alone, so a start position does not carry over to the next
    // one. A start of 90.5 is sent as "90.500".
    QVariantMap options { { u"user-agent"_s, userAgent() } };
    if (startSeconds)
        options.insert(u"start"_s, QString::number(*startSeconds, 'f', 3));
    // The named-argument form: per-file options need no escaping, and the
    // positional form with options fails on libmpv 0.35.
    const QVariantMap arguments {
        { u"name"_s, u"loadfile"_s },
        { u"url"_s, url },
        { u"flags"_s, u"replace"_s },
        { u"options"_s, options },
    };
    qCDebug(lcMpv) << "opening" << redactUrl(url);
    // The description ends up in the log if the command fails, so it carries the redacted address.
    command(arguments, u"loadfile "_s + redactUrl(url));
    // pause belongs to the player and not to the file, and Settings starts it as yes; without this
    // a new stream would load and stay paused.
    resume();
}

void MpvPlayer::pause()
{
    setProperty(QString::fromLatin1(mpv::Pause), u"yes"_s);
}

void MpvPlayer::resume()
{
    setProperty(QString::fromLatin1(mpv::Pause), u"no"_s);
}

// The core flips its own value, so a pause change that m_playing has not heard of yet cannot turn
// this the wrong way.
void MpvPlayer::togglePause()
{
    command(QStringList { u"cycle"_s, QString::fromLatin1(mpv::Pause) }, u"cycle pause"_s);
}

// Drops a held-back open as well; otherwise videoOutputReady() would start a stream that was
// stopped.
void MpvPlayer::stop()
{
    m_pendingOpen.reset();
    setOpening(false);
    command(QStringList { u"stop"_s }, u"stop"_s);
}

void MpvPlayer::seek(double seconds)
{
    command(QStringList { u"seek"_s, QString::number(seconds, 'f', 3), u"absolute"_s }, u"seek"_s);
}

// Ids below 1 mean no track, which matches the 0 that trackIdOf reports: 2 sends "2", 0 sends
// "no".
void MpvPlayer::selectAudio(int id)
{
    setProperty(QString::fromLatin1(mpv::Aid), id > 0 ? QString::number(id) : u"no"_s);
}

void MpvPlayer::selectSubtitle(int id)
{
    setProperty(QString::fromLatin1(mpv::Sid), id > 0 ? QString::number(id) : u"no"_s);
}

// Sends the value as text and returns at once; libmpv converts it to the property's own type. A
// refusal shows up either as the status here or later in handleReply.
void MpvPlayer::setProperty(const QString& name, const QString& value)
{
    if (!m_handle)
        return;
    const QByteArray key = name.toUtf8();
    QByteArray text = value.toUtf8();
    // For MPV_FORMAT_STRING libmpv expects the address of a char pointer. It copies the text
    // during the call, so the local buffer need not last longer.
    char* data = text.data();
    const quint64 reply = nextReply(u"set "_s + name);
    if (const int status
        = mpv_set_property_async(m_handle.get(), reply, key.constData(), MPV_FORMAT_STRING, &data);
        status < 0) {
        // A refused request gets no reply event, so its entry would stay in the map.
        m_pendingReplies.remove(reply);
        qCWarning(lcMpv) << "setting" << name << "failed:" << mpv_error_string(status);
    }
}

// Returns the number that propertyFetched repeats with the value as text, or with an invalid
// QVariant on failure.
quint64 MpvPlayer::fetchProperty(const QString& name)
{
    const quint64 reply = nextReply(u"get "_s + name);
    m_fetches.insert(reply, true);
    const int status = m_handle
        ? mpv_get_property_async(m_handle.get(), reply, name.toUtf8().constData(), MPV_FORMAT_STRING)
        : MPV_ERROR_UNINITIALIZED;
    if (status < 0) {
        m_pendingReplies.remove(reply);
        m_fetches.remove(reply);
        // Queued, so that the caller has the returned number before the failure arrives under it.
        QMetaObject::invokeMethod(
            this, [this, reply] { Q_EMIT propertyFetched(reply, {}); }, Qt::QueuedConnection);
    }
    return reply;
}

void MpvPlayer::command(const QVariant& arguments, const QString& description)
{
    if (!m_handle)
        return;
    MpvNodeBuilder node(arguments);
    const quint64 reply = nextReply(description);
    if (const int status = mpv_command_node_async(m_handle.get(), reply, node.node()); status < 0) {
        m_pendingReplies.remove(reply);
        qCWarning(lcMpv) << description << "failed:" << mpv_error_string(status);
    }
}

// A reply number may equal an Observed id without harm: the event type decides which of the two
// reply_userdata means.
quint64 MpvPlayer::nextReply(const QString& description)
{
    m_pendingReplies.insert(++m_lastReply, description);
    return m_lastReply;
}

void MpvPlayer::dispose()
{
    if (!m_handle)
        return;
    m_pendingOpen.reset();
    // The renderer may keep the core a little longer: make it go quiet now.
    command(QStringList { u"stop"_s }, u"stop"_s);
    // mpv_set_wakeup_callback serialises with the callback itself, so no
    // wake-up reaches this object once it returns.
    mpv_set_wakeup_callback(m_handle.get(), nullptr, nullptr);
    m_handle.reset();
    // Cleared after the stop above, which has added an entry whose reply will not be read any
    // more.
    m_pendingReplies.clear();
    m_fetches.clear();
    setOpening(false);
    Q_EMIT released();
}

// Empties the queue, since one wake-up can stand for several events. With a zero timeout the call
// returns MPV_EVENT_NONE instead of waiting. An event is valid only until the next mpv_wait_event,
// so it is handled before the loop goes round.
void MpvPlayer::drainEvents()
{
    while (m_handle) {
        const mpv_event* event = mpv_wait_event(m_handle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(event.reply_userdata, *static_cast<const mpv_event_property*>(event.data));
        break;
    case MPV_EVENT_LOG_MESSAGE:
        handleLogMessage(*static_cast<const mpv_event_log_message*>(event.data));
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        // A stream that was stopped or replaced also ends here, with another reason, and is no
        // failure.
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            qCWarning(lcMpv) << "stream ended with an error:" << mpv_error_string(end->error);
            setOpening(false);
            Q_EMIT openFailed();
        }
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        // The first frame of the stream (or after a seek) is ready, paused or not.
        setOpening(false);
        break;
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY:
        handleReply(event);
        break;
    default:
        break;
    }
}

void MpvPlayer::handleReply(const mpv_event& event)
{
    const QString description = m_pendingReplies.take(event.reply_userdata);
    if (m_fetches.remove(event.reply_userdata)) {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        Q_EMIT propertyFetched(
            event.reply_userdata, event.error < 0 ? QVariant() : QVariant(stringOf(*property)));
    }
    if (event.error < 0)
        qCWarning(lcMpv) << description << "failed:" << mpv_error_string(event.error);
}

void MpvPlayer::handlePropertyChange(std::uint64_t id, const mpv_event_property& property)
{
    switch (static_cast<mpv::Observed>(id)) {
    case mpv::Observed::Pause:
        setPlaying(!flagOf(property));
        break;
    case mpv::Observed::CoreIdle:
        // Opening also ends at MPV_EVENT_PLAYBACK_RESTART, which covers a stream that is ready but
        // paused.
        m_coreIdle = flagOf(property);
        // The stream is running: opening is over.
        if (!m_coreIdle && m_playing)
            setOpening(false);
        break;
    case mpv::Observed::EofReached:
        // With keep-open set, libmpv stays at the end of the file instead of closing it, so this
        // property tells that a stream has finished.
        setCompleted(flagOf(property));
        break;
    case mpv::Observed::TimePos:
        setPosition(doubleOf(property));
        break;
    case mpv::Observed::Duration:
        setDuration(doubleOf(property));
        break;
    case mpv::Observed::PausedForCache:
        setPausedForCache(flagOf(property));
        break;
    case mpv::Observed::TrackList:
        setTracks(nodeOf(property));
        break;
    case mpv::Observed::Aid:
        setSelectedAudio(trackIdOf(property));
        break;
    case mpv::Observed::Sid:
        setSelectedSubtitle(trackIdOf(property));
        break;
    case mpv::Observed::VideoWidth:
        setVideoWidth(static_cast<int>(intOf(property)));
        break;
    case mpv::Observed::SubText:
        setSubtitleText(stringOf(property));
        break;
    }
}

void MpvPlayer::handleLogMessage(const mpv_event_log_message& message)
{
    // The filter below gets the text unredacted, because it looks at how the message begins, while
    // the log and the signal get the redacted form.
    const QByteArray text = QByteArray(message.text).trimmed();
    const QString redacted = redactUrlsIn(QString::fromUtf8(text));
    qCDebug(lcMpv).noquote() << "[" << message.prefix << "]" << redacted;
    if (isReportedMpvError(message.level, message.prefix, text))
        Q_EMIT errorReported(redacted);
}

// Like the setters below, stores first and signals after, and only on a change: a slot reads the
// new value, and a repeated one stays silent.
void MpvPlayer::setPlaying(bool playing)
{
    if (std::exchange(m_playing, playing) != playing)
        Q_EMIT playingChanged();
}

void MpvPlayer::setCompleted(bool completed)
{
    if (std::exchange(m_completed, completed) != completed)
        Q_EMIT completedChanged();
}

void MpvPlayer::setPosition(double position)
{
    if (std::exchange(m_position, position) != position)
        Q_EMIT positionChanged();
}

void MpvPlayer::setDuration(double duration)
{
    if (std::exchange(m_duration, duration) != duration)
        Q_EMIT durationChanged();
}

// bufferingChanged follows the result of buffering(), not m_opening, so that result is taken
// before and after the write and the signal is raised only if the two differ.
void MpvPlayer::setOpening(bool opening)
{
    const bool before = buffering();
    m_opening = opening;
    if (buffering() != before)
        Q_EMIT bufferingChanged();
}

void MpvPlayer::setPausedForCache(bool paused)
{
    const bool before = buffering();
    m_pausedForCache = paused;
    if (buffering() != before)
        Q_EMIT bufferingChanged();
}

// The node lists the track types together and is split here. Both lists are stored before the one
// signal, so a slot does not see new audio tracks next to old subtitles.
void MpvPlayer::setTracks(const QVariant& trackList)
{
    QList<MpvTrack> audio = tracksOfType(trackList, u"audio"_s);
    QList<MpvTrack> subtitles = tracksOfType(trackList, u"sub"_s);
    if (audio == m_audioTracks && subtitles == m_subtitleTracks)
        return;
    m_audioTracks = std::move(audio);
    m_subtitleTracks = std::move(subtitles);
    Q_EMIT tracksChanged();
}

void MpvPlayer::setSelectedAudio(int id)
{
    if (std::exchange(m_selectedAudio, id) != id)
        Q_EMIT selectedAudioChanged();
}

void MpvPlayer::setSelectedSubtitle(int id)
{
    if (std::exchange(m_selectedSubtitle, id) != id)
        Q_EMIT selectedSubtitleChanged();
}

void MpvPlayer::setVideoWidth(int width)
{
    if (std::exchange(m_videoWidth, width) != width)
        Q_EMIT videoWidthChanged();
}

void MpvPlayer::setSubtitleText(const QString& text)
{
    if (m_subtitleText == text)
        return;
    m_subtitleText = text;
    Q_EMIT subtitleTextChanged();
}

} // namespace orvia
