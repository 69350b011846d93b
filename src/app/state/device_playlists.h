#pragma once

#include "core/models.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvia {

class ChangeNotifier;
class PlaylistListModel;
struct AppServices;

// The device's playlists as the companion service keeps them, with the active
// one, the list model the screens show and the copy in the secure store.
//
// What the service accepted is applied and announced at once; the copy in
// the store follows. A failed copy is logged and made good by the next
// change, which writes the whole list again. The active playlist changes
// only once its identifier is stored. GUI thread only.
class DevicePlaylists : public QObject {
    Q_OBJECT

public:
    DevicePlaylists(std::shared_ptr<AppServices> services, ChangeNotifier& notifier);
    ~DevicePlaylists() override;

    const QList<PlaylistSource>& list() const { return m_list; }
    bool isEmpty() const { return m_list.isEmpty(); }
    PlaylistListModel* model() const { return m_model; }
    const std::optional<PlaylistSource>& active() const { return m_active; }
    bool isActive(qint64 id) const { return m_active && m_active->id == id; }
    std::optional<PlaylistSource> find(qint64 id) const;

    // The service's list after a synchronisation, and its copy in the store;
    // a failed copy reaches the caller.
    QCoro::Task<> adopt(QList<PlaylistSource> list);
    // The copy in the store (a start without network); its errors reach the caller.
    QCoro::Task<> restoreCopy();

    // When none is active: the playlist whose identifier is stored as active,
    // else the first. The choice is not stored. A failed read reaches the caller.
    QCoro::Task<> chooseActive();
    // Stores source's identifier as the active one; the caller then makes it
    // active. A failed write reaches the caller, unless source is the active
    // playlist already (then only a new version of it is to be taken).
    QCoro::Task<> storeActiveId(PlaylistSource source);
    void makeActive(PlaylistSource source);
    void clearActive();

    // Service operations; their errors reach the caller and change nothing.
    QCoro::Task<PlaylistSource> create(QString name, std::optional<QString> password, SourceType type,
        QString url, std::optional<QString> username);
    QCoro::Task<PlaylistSource> update(PlaylistSource source, QString name, std::optional<QString> password,
        SourceType type, QString url, std::optional<QString> username);
    // `alongside` runs in the same round of signals as the list change, so
    // the observers see both at once.
    QCoro::Task<> remove(PlaylistSource source, std::function<void()> alongside);

    // The service's list; none on any failure or while another check runs.
    QCoro::Task<std::optional<QList<PlaylistSource>>> fetchRemote();
    // Takes a list the service gave, keeping playlists known here that it
    // does not hold yet (an answer of an add that overtook it), and stores the copy.
    QCoro::Task<> mergeRemote(QList<PlaylistSource> remote);

Q_SIGNALS:
    void listChanged();
    void activeChanged();

private:
    void setList(QList<PlaylistSource> list);
    void setActive(std::optional<PlaylistSource> active);
    // One entry per identifier: an existing entry is replaced in place.
    void put(const PlaylistSource& source);
    void syncModel();
    QCoro::Task<> storeCopy();
    QCoro::Task<> storeCopyOrLog();

    std::shared_ptr<AppServices> m_services;
    ChangeNotifier& m_notifier;
    PlaylistListModel* m_model = nullptr; // owned
    QList<PlaylistSource> m_list;
    std::optional<PlaylistSource> m_active;
    bool m_remoteCheckRunning = false;
};

} // namespace orvia
