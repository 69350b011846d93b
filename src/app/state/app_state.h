#pragma once

#include "core/config.h"
#include "core/models.h"
#include "services/m3u_probe.h"
#include "services/orvia_api.h"
#include "state/change_notifier.h"
#include "state/channel_list_model.h"
#include "state/clock.h"
#include "state/live_catalog.h"
#include "state/playlist_list_model.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace orvia {

class AppPrefs;
class ApplicationLifecycle;
class CatalogLoader;
class CatalogSession;
class DevicePlaylists;
class DeviceSession;
class KeyValue;
class PrefsStore;
struct AppServices;

// The provider account of the active Xtream playlist, as screens read it.
class AccountView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool valid MEMBER valid FINAL)
    Q_PROPERTY(QString status MEMBER status FINAL)
    // Invalid when the provider gave no end date.
    Q_PROPERTY(QDateTime expiresAt MEMBER expiresAt FINAL)
    // -1 when the provider gave no number.
    Q_PROPERTY(int maxConnections MEMBER maxConnections FINAL)
    Q_PROPERTY(int activeConnections MEMBER activeConnections FINAL)
    Q_PROPERTY(bool trial MEMBER trial FINAL)
    Q_PROPERTY(bool expired MEMBER expired FINAL)

public:
    bool valid = false;
    QString status;
    QDateTime expiresAt;
    int maxConnections = -1;
    int activeConnections = -1;
    bool trial = false;
    bool expired = false;
};

// The one central state object: device identity and synchronisation with the
// companion service, the phase, the playlists with the active one, the
// catalogue loads and the provider account, and the live catalogue with
// selection, favourites, recents and search.
//
// It keeps the phase and the fatal message and wires three parts together:
// the DeviceSession (identity, boot steps, heartbeat, resume rule), the
// DevicePlaylists (list, active playlist, service operations, remote check)
// and the CatalogSession (loads, account, connection test, live catalogue).
// Screens read its properties and call its operations; they never change its
// fields. Every change announces its property's signal (through the parts'
// setters and one ChangeNotifier) and then changed(). GUI thread only.
//
// Member coroutines look at their object again after every co_await, so a
// state object may go while requests are under way.
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged FINAL)
    // Message of the error page; empty when there is none.
    Q_PROPERTY(QString fatalMessage READ fatalMessage NOTIFY fatalMessageChanged FINAL)
    // The last boot started from the cached playlists: the service was unreachable.
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged FINAL)
    // Empty while the service has given none.
    Q_PROPERTY(QString deviceCode READ deviceCode NOTIFY deviceChanged FINAL)
    Q_PROPERTY(QString deviceKey READ deviceKey NOTIFY deviceChanged FINAL)
    // The device's playlists in service order. A list model, although the list
    // is short: the playlist screens edit it in place and keep their focus.
    Q_PROPERTY(orvia::PlaylistListModel* playlists READ playlistModel CONSTANT FINAL)
    // The channels of the selected category, as the live catalogue shows them.
    Q_PROPERTY(orvia::ChannelListModel* shownChannels READ shownChannels CONSTANT FINAL)
    Q_PROPERTY(bool hasActive READ hasActive NOTIFY activeChanged FINAL)
    // 0 and empty when no playlist is active.
    Q_PROPERTY(qint64 activeId READ activeIdOrZero NOTIFY activeChanged FINAL)
    Q_PROPERTY(QString activeName READ activeName NOTIFY activeChanged FINAL)
    Q_PROPERTY(bool catalogLoading READ catalogLoading NOTIFY catalogStatusChanged FINAL)
    // Empty when the last load went well.
    Q_PROPERTY(QString catalogError READ catalogError NOTIFY catalogStatusChanged FINAL)
    Q_PROPERTY(bool listExpired READ listExpired NOTIFY catalogStatusChanged FINAL)
    Q_PROPERTY(bool listAccountExpired READ listAccountExpired NOTIFY catalogStatusChanged FINAL)
    Q_PROPERTY(orvia::AccountView account READ accountView NOTIFY accountChanged FINAL)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY liveChanged FINAL)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY liveChanged FINAL)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY liveChanged FINAL)
    Q_PROPERTY(QString selectionLabel READ selectionLabel NOTIFY liveChanged FINAL)
    Q_PROPERTY(bool hasNewChannels READ hasNewChannels NOTIFY liveChanged FINAL)
    Q_PROPERTY(bool showAdult READ showAdult NOTIFY liveChanged FINAL)
    // Empty when no channel was played yet.
    Q_PROPERTY(QString lastChannelId READ lastChannelIdText NOTIFY liveChanged FINAL)
    Q_PROPERTY(QString liveSort READ liveSort NOTIFY prefsChanged FINAL)
    Q_PROPERTY(QString vodSort READ vodSort NOTIFY prefsChanged FINAL)
    Q_PROPERTY(QString subtitleLang READ subtitleLang NOTIFY prefsChanged FINAL)
    Q_PROPERTY(QString audioLang READ audioLang NOTIFY prefsChanged FINAL)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY prefsChanged FINAL)

public:
    // The phases booting, needsPlaylist, ready and fatal, in this order. QML
    // enum values begin with a capital: AppState.Booting and so on.
    enum class Phase { Booting, NeedsPlaylist, Ready, Fatal };
    Q_ENUM(Phase)

    // What the state talks to. The defaults are the real ones; tests give a
    // loopback service, memory storage and a manual clock.
    struct Dependencies {
        QString serviceUrl = AppConfig::baseUrl();
        std::chrono::milliseconds serviceTimeLimit = OrviaApi::DefaultTimeLimit;
        // None: the platform's credential store.
        std::shared_ptr<KeyValue> secureBackend;
        // Empty: the platform's usual preferences; else an INI file.
        QString prefsPath;
        // None: the real clock.
        std::shared_ptr<Clock> clock;
        // None: the platform's lifecycle.
        ApplicationLifecycle* lifecycle = nullptr;
        // Empty: the operating system's version as the platform reports it.
        QString osVersion;
        // How long the connection test waits for the provider's answer.
        std::chrono::milliseconds connectionTestTimeLimit = ConnectionTestTimeLimit;
    };

    // No default argument: Qt 6.4 builds a default-constructible singleton
    // itself and never calls create().
    explicit AppState(QObject* parent);
    AppState(Dependencies dependencies, QObject* parent);
    ~AppState() override;

    // The process-wide instance handed to QML, created on the first request
    // and kept by C++ (it is a child of the application object, so it goes
    // after the QML engine). Its boot starts from the event loop right after
    // creation, so the engine finishes creating the singleton and the gate
    // builds its booting screen before anything changes.
    static AppState* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
    // What create() builds the instance from; for tools and tests, before the
    // first request. Later calls change nothing.
    static void setSharedDependencies(Dependencies dependencies);

    // ---- What the screens read
    Phase phase() const { return m_phase; }
    const QString& fatalMessage() const { return m_fatalMessage; }
    bool offline() const;
    QString deviceCode() const;
    QString deviceKey() const;
    const QList<PlaylistSource>& playlists() const;
    // The playlist with that identifier, the password included; none when unknown.
    std::optional<PlaylistSource> playlist(qint64 id) const;
    PlaylistListModel* playlistModel() const;
    ChannelListModel* shownChannels() const { return m_shownChannels.get(); }
    const std::optional<PlaylistSource>& active() const;
    bool hasActive() const { return active().has_value(); }
    qint64 activeIdOrZero() const { return active() ? active()->id : 0; }
    QString activeName() const { return active() ? active()->name : QString(); }
    // The active playlist's identifier while the phase is ready, else none:
    // what the playback and VOD states follow.
    std::optional<qint64> readyPlaylistId() const;
    bool catalogLoading() const;
    const QString& catalogError() const;
    bool listExpired() const;
    bool listAccountExpired() const;
    const std::optional<AccountInfo>& account() const;
    AccountView accountView() const;
    std::optional<Clock::TimePoint> lastSync() const;
    quint64 loadGeneration() const;
    bool observing() const;
    const std::optional<QString>& lastChannelId() const;
    QString lastChannelIdText() const { return lastChannelId().value_or(QString()); }

    // The live catalogue with its views, read-only here: it changes through
    // the operations below.
    const LiveCatalog& live() const;
    const Catalog<Channel>& catalog() const { return live().catalog(); }
    int channelCount() const { return int(live().channelCount()); }
    int visibleCount() const { return int(live().visibleCount()); }
    const QString& categoryId() const { return live().categoryId(); }
    QString selectionLabel() const { return live().selectionLabel(); }
    bool hasNewChannels() const { return live().hasNewChannels(); }
    bool showAdult() const { return live().showAdult(); }

    // From the global preferences; the defaults while they are not loaded.
    QString liveSort() const;
    QString vodSort() const;
    QString subtitleLang() const;
    QString audioLang() const;
    bool hasPin() const;

    // The catalogue loader the live catalogue comes from; holding the pointer
    // keeps it and its HTTP manager alive (a VOD load under way, say).
    std::shared_ptr<const CatalogLoader> loader() const;
    // The plain preferences store, opened on first use.
    QCoro::Task<std::shared_ptr<PrefsStore>> preferences() { return prefsStore(); }

    // ---- Boot, synchronisation and playlists

    // Full start-up, also the retry of the error page. Starts the boot and
    // returns at once; the phase shows how it goes.
    Q_INVOKABLE void boot();
    // The same boot, for C++ callers that wait for its end. Never throws.
    QCoro::Task<> runBoot();

    // Loads the active playlist's catalogue (choosing the active playlist
    // first when there is none) unless one is loaded. Load errors end up in
    // catalogError; only a failure to read the stored active playlist is raised.
    QCoro::Task<> loadCatalog();
    // The same, also when a catalogue is loaded.
    QCoro::Task<> reloadCatalog();
    // reloadCatalog() for a screen's retry button; its outcome shows in the
    // catalogue status.
    Q_INVOKABLE void retryCatalog();
    // Makes source active once its identifier is stored and loads its
    // catalogue; a failed write reaches the caller and changes nothing.
    QCoro::Task<> selectPlaylist(PlaylistSource source);
    // Errors of the service reach the caller; the lists change only after the
    // service accepted the change, and what it accepted stays applied (a
    // failed local copy is logged and written again with the next change).
    QCoro::Task<> addPlaylist(QString name, std::optional<QString> password, SourceType type, QString url,
        std::optional<QString> username);
    QCoro::Task<> updatePlaylist(PlaylistSource source, QString name, std::optional<QString> password,
        SourceType type, QString url, std::optional<QString> username);
    QCoro::Task<> deletePlaylist(PlaylistSource source);
    // Asks the service for playlists while the device has none; one check at
    // a time, a call while one runs returns at once. Never fails.
    QCoro::Task<> checkRemotePlaylists();
    // Asks the active playlist's provider whether it answers and how fast:
    // the M3U address's headers, or the Xtream account (which becomes the
    // account shown). Never fails; every failure is a result with a message.
    QCoro::Task<ConnectionResult> testConnection();

    // Only the return to the foreground (active after anything else) counts.
    Q_INVOKABLE void onLifecycleChange(Qt::ApplicationState state);
    // Stops the heartbeat and the lifecycle observer.
    void dispose();

    // ---- Live catalogue operations

    Q_INVOKABLE void selectCategory(const QString& id);
    // Records the channel as the last one played and as recent.
    Q_INVOKABLE void rememberChannel(const QString& channelId);
    // The new favourite flag.
    Q_INVOKABLE bool toggleFavorite(const QString& channelId);
    Q_INVOKABLE bool isFavorite(const QString& channelId) const
    {
        return live().favoriteIds().contains(channelId);
    }
    Q_INVOKABLE void clearRecentChannels();
    Q_INVOKABLE void removeRecentChannel(const QString& channelId);
    Q_INVOKABLE void removeRecentCategory(const QString& categoryId);
    Q_INVOKABLE void setCategoryHidden(const QString& categoryId, bool hidden);
    Q_INVOKABLE void setCategoriesHidden(const QStringList& categoryIds, bool hidden);
    // The PIN check in front of this belongs to the parental lock.
    Q_INVOKABLE void setShowAdult(bool show);

    // The short programme guide; empty without an active playlist.
    QCoro::Task<QList<EpgEntry>> epgFor(Channel channel);

    // Store the value, then notify; a failed write reaches the caller and the
    // value stays as it was. Nothing to store before the preferences are loaded.
    QCoro::Task<> setLiveSort(QString value);
    QCoro::Task<> setVodSort(QString value);
    QCoro::Task<> setSubtitleLang(QString value);
    QCoro::Task<> setAudioLang(QString value);
    // True exactly when the preferences are loaded, a PIN is stored and it is this one.
    QCoro::Task<bool> checkPin(QString pin);
    // None removes the PIN.
    QCoro::Task<> setPin(std::optional<QString> pin);

Q_SIGNALS:
    // After every notification that changed anything.
    void changed();
    void phaseChanged();
    void fatalMessageChanged();
    void offlineChanged();
    void deviceChanged();
    void activeChanged();
    void catalogStatusChanged();
    void accountChanged();
    void liveChanged();
    void prefsChanged();

private:
    using GlobalSetter = QCoro::Task<> (AppPrefs::*)(const QString&);

    QCoro::Task<> loadCatalog(bool evenWhenLoaded);
    QCoro::Task<std::shared_ptr<PrefsStore>> prefsStore();
    QCoro::Task<> storeGlobalPref(GlobalSetter setter, QString value);
    void setPhase(Phase phase);
    void setFatalMessage(QString message);
    // needsPlaylist without playlists, else ready.
    void decidePhase();
    // decidePhase, but only while the phase is ready or needsPlaylist.
    void recomputeSettledPhase();
    bool isSettled() const;
    void followActiveIntoList();
    void fail(const QString& message);
    void announcePrefs();
    void connectParts();

    QString m_serviceUrl;
    QString m_prefsPath;
    std::shared_ptr<AppServices> m_services;
    std::shared_ptr<PrefsStore> m_prefsStore;
    std::unique_ptr<AppPrefs> m_prefs;

    ChangeNotifier m_notifier;
    std::unique_ptr<DeviceSession> m_session;
    std::unique_ptr<DevicePlaylists> m_playlists;
    std::unique_ptr<CatalogSession> m_catalog;
    std::unique_ptr<ChannelListModel> m_shownChannels;

    Phase m_phase = Phase::Booting;
    QString m_fatalMessage;
};

} // namespace orvia
