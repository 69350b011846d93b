#pragma once

// The application state with an M3U playlist whose channels play the ffmpeg
// test media, and the live controller over it with a manual clock.

#include "manual_clock.h"
#include "playback_media.h"
#include "services/mpv_player.h"
#include "state/playback.h"
#include "state_fixtures.h"
#include "state_harness.h"

#include <QStringList>

#include <memory>

namespace state_test {

using namespace Qt::StringLiterals;
using orvia::ChannelList;
using orvia::LiveCatalog;
using orvia::ManualClock;
using orvia::Playback;
using orvia::PlayedChannel;
using orvia::testing::PlaybackMedia;
using orvia::testing::RecordedRequest;
using orvia::testing::ScriptedResponse;

constexpr int OpenTimeout = 20000;

// Channels of an M3U list whose streams are the test media: the HLS picture,
// or a dead address.
inline QByteArray channelList(PlaybackMedia& media, const QStringList& names, const QString& deadName = {})
{
    QByteArray text = "#EXTM3U\n";
    for (const QString& name : names) {
        const QString url
            = name == deadName ? media.url(u"/dead/"_s + name) : media.hlsUrl() + u"?ch="_s + name;
        text += "#EXTINF:-1 group-title=\"TR: Haber\"," + name.toUtf8() + "\n" + url.toUtf8() + "\n";
    }
    return text;
}

// The application state with one M3U playlist of the test media, and the
// live controller over it with a manual clock for the grace period.
struct PlaybackHarness {
    PlaybackHarness(PlaybackMedia& media, const QStringList& names, const QString& deadName = {})
        : PlaybackHarness(channelList(media, names, deadName), &media, std::make_shared<ManualClock>())
    {
    }

    // Any list; without a manual clock the controller runs on the real one.
    PlaybackHarness(const QByteArray& list, PlaybackMedia* media, std::shared_ptr<ManualClock> clock)
        : media(media)
        , clock(std::move(clock))
    {
        if (media)
            media->server().clearRequests();
        h.lists.on("GET", "/live.m3u", ScriptedResponse { .body = list });
        h.registered();
        h.companion.setPlaylists({ h.playlist(1, u"/live.m3u"_s), h.playlist(2, u"/b.m3u"_s) });
        h.make();
        h.boot();
        playback = std::make_unique<Playback>(h.state.get(),
            Playback::Dependencies { .clock = this->clock, .releaseBeforeClose = false }, nullptr);
        // Decodes video without a view, so that pictures report their width.
        playback->player()->setProperty(u"vid"_s, u"auto"_s);
        playback->player()->setProperty(u"ao"_s, u"null"_s);
    }

    ChannelList all() const
    {
        h.state->selectCategory(LiveCatalog::AllId);
        return h.state->live().visibleChannels();
    }
    PlayedChannel channel(qsizetype index) const { return PlayedChannel::of(all().at(index)); }
    // The ?ch= of the last stream request the media server saw.
    QString lastRequested() const
    {
        for (qsizetype i = media->server().requests().size() - 1; i >= 0; --i) {
            const RecordedRequest& request = media->server().requests().at(i);
            if (request.path.endsWith(".m3u8") || request.path.startsWith("/dead/"))
                return request.path.startsWith("/dead/") ? QString::fromUtf8(request.path.mid(6))
                                                         : request.queryItems().queryItemValue(u"ch"_s);
        }
        return {};
    }

    mutable Harness h;
    PlaybackMedia* media;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<Playback> playback;
};

} // namespace state_test
