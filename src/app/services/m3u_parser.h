#pragma once

#include "core/models.h"

#include <QByteArray>

#include <string_view>

namespace orvia {

// Turns the text of an extended M3U playlist into a live catalogue. Never
// fails: lines that do not fit are skipped. Runs on the caller's thread.
class M3uParser {
public:
    // `utf8` is kept by the catalogue; its channels point into it.
    static Catalog<Channel> parse(QByteArray utf8);
    // Index of the last ',' outside double quotes, or -1.
    static qsizetype lastCommaOutsideQuotes(std::string_view line);
};

} // namespace orvia
