#pragma once

#include "services/mpv_handle.h"
#include "services/mpv_track.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

struct mpv_event;
struct mpv_event_property;
struct mpv_event_log_message;

namespace orvia {

// One libmpv player with the application's settings. Lives on the GUI thread
// and is called only from there; libmpv's own threads only post a wake-up to
// it. After start-up every command and property write is asynchronous: no
// call waits for the core. A video view attaches itself with
// attachVideoOutput() and reports its render context with
// videoOutputReady(); until then a stream opened here waits, because a file
// loaded without a render context loses its video for good.
class MpvPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged FINAL)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged FINAL)
    Q_PROPERTY(double position READ position NOTIFY positionChanged FINAL)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged FINAL)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged FINAL)
    Q_PROPERTY(QList<orvia::MpvTrack> audioTracks READ audioTracks NOTIFY tracksChanged FINAL)
    Q_PROPERTY(QList<orvia::MpvTrack> subtitleTracks READ subtitleTracks NOTIFY tracksChanged FINAL)
    Q_PROPERTY(int selectedAudio READ selectedAudio NOTIFY selectedAudioChanged FINAL)
    Q_PROPERTY(int selectedSubtitle READ selectedSubtitle NOTIFY selectedSubtitleChanged FINAL)
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoWidthChanged FINAL)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged FINAL)

public:
    static constexpr qint64 LiveBufferBytes = 32 * 1024 * 1024;
    static constexpr qint64 VodBufferBytes = 64 * 1024 * 1024;

    explicit MpvPlayer(qint64 bufferBytes, QObject* parent = nullptr);
    ~MpvPlayer() override;

    // False when libmpv could not be created or initialised (logged); every
    // operation is then a no-op.
    bool isValid() const { return m_handle != nullptr; }
    // The core, for the video renderer; empty after dispose().
    MpvHandle handle() const { return m_handle; }

    bool playing() const { return m_playing; }
    bool completed() const { return m_completed; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool buffering() const { return m_opening || m_pausedForCache; }
    const QList<MpvTrack>& audioTracks() const { return m_audioTracks; }
    const QList<MpvTrack>& subtitleTracks() const { return m_subtitleTracks; }
    // libmpv track ids; 0 when no track of the kind is selected.
    int selectedAudio() const { return m_selectedAudio; }
    int selectedSubtitle() const { return m_selectedSubtitle; }
    // 0 until a picture of the current stream has been decoded.
    int videoWidth() const { return m_videoWidth; }
    QString subtitleText() const { return m_subtitleText; }

    // Switches the core to rendering into the application's view.
    void attachVideoOutput();
    // The view's render context exists; a stream waiting for it opens now.
    void videoOutputReady();

    // Opens url in place of the current stream and starts playing it. The
    // User-Agent header and the start offset apply to this stream only.
    Q_INVOKABLE void open(const QString& url, std::optional<double> startSeconds = std::nullopt);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void seek(double seconds);
    // A track id of audioTracks(); 0 switches audio off.
    Q_INVOKABLE void selectAudio(int id);
    // A track id of subtitleTracks(); 0 switches subtitles off.
    Q_INVOKABLE void selectSubtitle(int id);
    Q_INVOKABLE void setProperty(const QString& name, const QString& value);
    // Reads a property as text without waiting; the answer arrives as
    // propertyFetched(the returned id, value), an invalid value on failure.
    quint64 fetchProperty(const QString& name);
    // Releases the core: nothing is called on it afterwards, and the caller
    // never waits for its teardown. Safe to call more than once.
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void playingChanged();
    void completedChanged();
    void positionChanged();
    void durationChanged();
    void bufferingChanged();
    void tracksChanged();
    void selectedAudioChanged();
    void selectedSubtitleChanged();
    void videoWidthChanged();
    void subtitleTextChanged();
    void errorReported(const QString& message);
    // The stream that was opening or playing ended with an error (it could
    // not be opened, or its source failed); the player is idle now.
    void openFailed();
    void propertyFetched(quint64 requestId, const QVariant& value);
    // dispose() let go of the core; a video view lets go of it too.
    void released();

private:
    bool createCore(qint64 bufferBytes);
    void observeProperties();
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void handlePropertyChange(std::uint64_t id, const mpv_event_property& property);
    void handleLogMessage(const mpv_event_log_message& message);
    void handleReply(const mpv_event& event);
    void loadFile(const QString& url, std::optional<double> startSeconds);
    void command(const QVariant& arguments, const QString& description);
    quint64 nextReply(const QString& description);

    void setPlaying(bool playing);
    void setCompleted(bool completed);
    void setPosition(double position);
    void setDuration(double duration);
    void setOpening(bool opening);
    void setPausedForCache(bool paused);
    void setTracks(const QVariant& trackList);
    void setSelectedAudio(int id);
    void setSelectedSubtitle(int id);
    void setVideoWidth(int width);
    void setSubtitleText(const QString& text);

    MpvHandle m_handle;
    bool m_videoAttached = false;
    bool m_videoReady = false;
    struct PendingOpen {
        QString url;
        std::optional<double> startSeconds;
    };
    std::optional<PendingOpen> m_pendingOpen;
    quint64 m_lastReply = 0;
    // What each outstanding asynchronous request was, for the log line when it fails.
    QHash<quint64, QString> m_pendingReplies;
    QHash<quint64, bool> m_fetches;

    bool m_playing = false;
    bool m_completed = false;
    double m_position = 0;
    double m_duration = 0;
    bool m_opening = false;
    bool m_pausedForCache = false;
    bool m_coreIdle = true;
    QList<MpvTrack> m_audioTracks;
    QList<MpvTrack> m_subtitleTracks;
    int m_selectedAudio = 0;
    int m_selectedSubtitle = 0;
    int m_videoWidth = 0;
    QString m_subtitleText;
};

} // namespace orvia
