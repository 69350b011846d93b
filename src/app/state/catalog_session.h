#pragma once

#include "core/models.h"
#include "services/load_cancel.h"
#include "services/m3u_probe.h"
#include "state/live_catalog.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvia {

class ChangeNotifier;
class PrefsStore;
struct AppServices;

// The catalogue of the active playlist: the generation-guarded load with its
// errors, the provider account, the connection test and the live catalogue
// with its views. Only the newest load may change anything; the results of
// older loads, their late account answers included, are dropped, and a newer
// load aborts the transfers of the one before, so two large lists are never
// held at once. GUI thread only.
class CatalogSession : public QObject {
    Q_OBJECT

public:
    using PrefsSource = std::function<QCoro::Task<std::shared_ptr<PrefsStore>>()>;

    struct Settings {
        // The preferences store, opened on first use.
        PrefsSource prefs;
        // How long the connection test waits for the provider's answer.
        std::chrono::milliseconds connectionTestLimit = ConnectionTestTimeLimit;
    };

    CatalogSession(std::shared_ptr<AppServices> services, ChangeNotifier& notifier, Settings settings);
    ~CatalogSession() override;

    const LiveCatalog& live() const { return m_live; }
    LiveCatalog& live() { return m_live; }
    bool loading() const { return m_loading; }
    // Empty when the last load went well.
    const QString& error() const { return m_error; }
    bool listExpired() const { return m_listExpired; }
    // The load failed because the list expired, or the account says it has.
    bool listAccountExpired() const;
    const std::optional<AccountInfo>& account() const { return m_account; }
    quint64 generation() const { return m_generation; }
    const std::optional<QString>& lastChannelId() const { return m_lastChannelId; }

    // Loads the live catalogue of source with the preferences of its playlist.
    // Errors end up in error() and listExpired(); the call itself never fails.
    QCoro::Task<> load(PlaylistSource source);
    // Forgets the catalogue and the account; a load still running is aborted.
    void clear();

    // As read at boot; announced like every other change.
    void setLastChannelId(std::optional<QString> id);
    // Records the channel as the last one played (also in the store, without
    // waiting) and as recent.
    void rememberChannel(const QString& channelId);

    // Asks source's provider whether it answers and how fast: the M3U
    // address's headers, or the Xtream account (which becomes the account
    // shown while source is the loaded playlist). Never fails.
    QCoro::Task<ConnectionResult> testConnection(PlaylistSource source);
    // The short programme guide of an Xtream channel; empty on any failure.
    QCoro::Task<QList<EpgEntry>> epgFor(PlaylistSource source, Channel channel);

Q_SIGNALS:
    void statusChanged();
    void accountChanged();
    void liveChanged();

private:
    // Which account answers may replace the one shown.
    enum class AccountAnswer {
        // After a good load: every answer, none included.
        any,
        // After a failed load: only an account that arrived.
        onlyKnown,
    };

    bool isNewest(quint64 generation) const { return generation == m_generation; }
    // Aborts the load under way, if any.
    void abandonLoad();
    void beginLoad(const PlaylistSource& source);
    void finishLoad(std::unique_ptr<Library<Channel>> library);
    void failLoad(const std::exception_ptr& error);
    QCoro::Task<> loadPrefs(qint64 playlistId, quint64 generation);
    void startAccountCheck(const PlaylistSource& source, quint64 generation, AccountAnswer answer);
    QCoro::Task<> checkAccount(PlaylistSource source, quint64 generation, AccountAnswer answer);
    QCoro::Task<ConnectionResult> testXtream(PlaylistSource source);
    void setAccount(std::optional<AccountInfo> account);
    void setLoading(bool loading);
    void setError(QString error);
    void setListExpired(bool expired);
    // Announces statusChanged when listAccountExpired() differs from what was announced.
    void followAccountExpiry();

    std::shared_ptr<AppServices> m_services;
    ChangeNotifier& m_notifier;
    Settings m_settings;
    LiveCatalog m_live;
    std::optional<PlaylistSource> m_source; // the playlist of the newest load
    std::shared_ptr<LoadCancel> m_loadCancel; // of the newest load
    quint64 m_generation = 0;
    bool m_loading = false;
    QString m_error;
    bool m_listExpired = false;
    std::optional<AccountInfo> m_account;
    bool m_accountExpired = false; // listAccountExpired() as last announced
    std::optional<QString> m_lastChannelId;
};

} // namespace orvia
