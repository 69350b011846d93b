#pragma once

#include "core/models.h"

#include <QByteArray>

#include <cstddef>
#include <string_view>

namespace orvia {

// Turns the text of an extended M3U playlist into a live catalogue. Never
// fails: lines that do not fit are skipped. Runs on the caller's thread; the
// records' derived members are left for the caller (CatalogData::deriveAll).
class M3uParser {
public:
    // Names and group titles longer than this are cut (at a character
    // boundary) before they are kept, so one absurd line cannot make the
    // derived names and the category texts grow without bound.
    static constexpr std::size_t MaxNameBytes = 1024;

    // `utf8` is kept by the catalogue; its channels point into it. Invalid
    // UTF-8 and NUL bytes are carried through as they are.
    static Catalog<Channel> parse(QByteArray utf8);
    // Index of the last ',' outside double quotes, or -1.
    static qsizetype lastCommaOutsideQuotes(std::string_view line);
};

} // namespace orvia
