#pragma once

#include <QString>

#include <optional>

namespace orvia::provider {

struct ProviderOptions {
    QString host = QStringLiteral("127.0.0.1"); // --host
    int port = 8790; // --port; 0 picks a free port
    QString mediaDir; // --media-dir; default ${XDG_CACHE_HOME:-~/.cache}/orvia-provider
    int catalogueEntries = 0; // --catalogue N: also serve /catalogue.m3u with N entries
    QString username = QStringLiteral("demo"); // --username
    QString password = QStringLiteral("demo"); // --password
    int stallAfterSeconds = 20; // --stall-after: when the stalling channel stops
    bool prepareOnly = false; // --prepare-only: make the media and end
};

struct OptionsResult {
    std::optional<ProviderOptions> options;
    QString error; // set when options is empty and help was not asked for
    bool helpRequested = false;
};

OptionsResult parseOptions(int argc, char** argv);
const char* usageText();

} // namespace orvia::provider
