/*
 * Builds the answer maps for two loopback servers, one acting as the Xtream provider and one as
 * the companion service. Provider keys are action names and companion keys are full paths,
 * matching how LoopbackProvider looks them up. The provider must be running first, because its
 * port is written into the playlist the companion returns.
 */
#include "vod_bench_answers.h"

#include "xtream_corpus.h"

#include <cstdint>

namespace orvia::bench {

namespace {
// Shared by all the generated lists, so categories and entries come from the same seed.
constexpr std::uint32_t Seed = 7;
}

std::map<std::string, std::string> vodProviderAnswers()
{
    return {
        { "", R"({"user_info":{"auth":1,"status":"Active","exp_date":"4102444800","max_connections":"1"}})" },
        { "get_live_categories", corpus::xtreamLiveCategories(Seed) },
        { "get_live_streams", corpus::xtreamLiveStreams(200, Seed) },
        { "get_vod_categories", corpus::xtreamVodCategories(Seed) },
        { "get_vod_streams", corpus::xtreamVodStreams(VodBenchMovies, Seed) },
        { "get_series_categories", corpus::xtreamSeriesCategories(Seed) },
        { "get_series", corpus::xtreamSeries(VodBenchSeries, Seed) },
    };
}

// The companion service of a device with one Xtream playlist on the provider.
std::map<std::string, std::string> vodCompanionAnswers(int providerPort)
{
    // Used in both the register and the status answer, so the two name the same device.
    const std::string device = R"("device_code":"BENCH1","device_key":"KEY1")";
    return {
        { "/api/v1/device/register", "{\"token\":\"bench-token\"," + device + "}" },
        { "/api/v1/device/status", "{" + device + ",\"playlist_count\":1}" },
        { "/api/v1/playlists",
            R"({"data":[{"id":1,"name":"Bench","type":"xtream","url":"http://127.0.0.1:)"
                + std::to_string(providerPort)
                + R"(","username":"bench","password":"bench","epg_url":null}]})" },
    };
}

} // namespace orvia::bench
