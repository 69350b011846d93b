#pragma once

// One application state against loopback servers, memory secure storage, an
// INI file of its own and a manual clock; for the application-state tests.

#include "await_task.h"
#include "manual_clock.h"
#include "services/key_value.h"
#include "services/storage.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state_fixtures.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace state_test {

using namespace std::chrono_literals;

// One application state against loopback servers, memory secure storage,
// an INI file of its own and a manual clock.
struct Harness {
    Harness()
    {
        lists.on("GET", "/a.m3u", ScriptedResponse { .body = m3u({ u"Trt 1"_s, u"Show Tv"_s, u"Star"_s }) });
        lists.on("GET", "/b.m3u", ScriptedResponse { .body = m3u({ u"Kanal D"_s, u"Atv"_s }) });
        lists.on("GET", "/c.m3u",
            ScriptedResponse { .body = m3u({ u"Tv8"_s, u"Fox"_s, u"Haber Global"_s, u"Teve2"_s }) });
        lists.on("GET", "/empty.m3u", ScriptedResponse { .body = "#EXTM3U\n" });
        lists.on("GET", "/missing.m3u", ScriptedResponse { .status = 404 });
    }

    orvia::AppState& make(const QString& serviceUrl = {})
    {
        orvia::AppState::Dependencies dependencies;
        dependencies.serviceUrl = serviceUrl.isEmpty() ? companion.baseUrl() : serviceUrl;
        dependencies.serviceTimeLimit = 3s;
        dependencies.secureBackend = secure;
        dependencies.prefsPath = dir.filePath(u"prefs.ini"_s);
        dependencies.clock = clock;
        dependencies.lifecycle = &lifecycle;
        dependencies.osVersion = u"test-os"_s;
        state = std::make_unique<orvia::AppState>(std::move(dependencies), nullptr);
        return *state;
    }

    void boot() { orvia::testing::awaitTask(state->runBoot()); }

    // A device that registered before: token, code and key stored and known to the service.
    void registered(const QString& token = u"tok-secret-pre"_s)
    {
        companion.acceptToken(token, u"CODE7"_s, u"KEY7"_s);
        secure->setValue(orvia::SecureStore::ApiTokenKey, token);
        secure->setValue(orvia::SecureStore::DeviceCodeKey, u"CODE7"_s);
        secure->setValue(orvia::SecureStore::DeviceKeyKey, u"KEY7"_s);
    }

    QJsonObject playlist(qint64 id, const QString& path)
    {
        return playlistJson(id, u"Liste %1"_s.arg(id), lists.url(path).toString());
    }
    QJsonObject xtreamPlaylist(qint64 id, const QString& prefix)
    {
        return playlistJson(id, u"Xtream %1"_s.arg(id), xtream.url(prefix), u"xtream"_s, u"user"_s,
            u"pass-secret-%1"_s.arg(id));
    }
    // The first three M3U playlists (a, b, c) on the service.
    void threePlaylists()
    {
        companion.setPlaylists(
            { playlist(1, u"/a.m3u"_s), playlist(2, u"/b.m3u"_s), playlist(3, u"/c.m3u"_s) });
    }

    QList<orvia::PlaylistSource> cached() const
    {
        return orvia::SecureStore::decodePlaylists(secure->values().value(orvia::SecureStore::PlaylistsKey));
    }
    const orvia::PlaylistSource& source(qint64 id) const
    {
        for (const orvia::PlaylistSource& playlist : state->playlists())
            if (playlist.id == id)
                return playlist;
        qFatal("no playlist %lld", qlonglong(id));
    }

    FakeCompanion companion;
    FakeXtream xtream;
    FixtureHttpServer lists;
    std::shared_ptr<orvia::MemoryKeyValue> secure = std::make_shared<orvia::MemoryKeyValue>();
    QTemporaryDir dir;
    std::shared_ptr<orvia::ManualClock> clock = std::make_shared<orvia::ManualClock>();
    orvia::ApplicationLifecycle lifecycle { Qt::ApplicationActive };
    std::unique_ptr<orvia::AppState> state;
};

} // namespace state_test
