/*
 * Carries out one inspection from loading to exit code. loadCatalogs picks the loader for the
 * source kind and brings the whole CatalogSet into memory, and only then is it written as stats,
 * search hits or a full dump. Loaders signal failure by returning nothing and filling in a
 * message, which runInspect passes to report(). Records go to `out` through a single
 * JsonLineWriter and messages go to `err`, so the two never mix. Templates share the search and
 * dump loops among the three catalogs, taking the matching line function as an argument.
 */
#include "inspect_runner.h"

#include "catalog_lines.h"
#include "catalog_set.h"
#include "json_line_writer.h"
#include "remote_source.h"
#include "xtream_folder.h"

#include "core/library.h"
#include "core/m3u_parser.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvia::inspect {

namespace {

void report(std::FILE* err, const QString& message)
{
    const QByteArray utf8 = (u"orvia-inspect: "_s + message + u'\n').toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), err);
}

// The whole file, or a Turkish reason why it cannot be read.
std::optional<QByteArray> readPlaylistFile(const QString& path, QString& error)
{
    // Missing paths and folders are sorted out before opening, so that each gets its own message
    // instead of the general one from open().
    const QFileInfo info(path);
    if (!info.exists()) {
        error = u"Dosya bulunamadı: %1"_s.arg(path);
        return std::nullopt;
    }
    if (info.isDir()) {
        error = u"Bu bir dosya değil, bir klasör: %1"_s.arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = u"Dosya açılamadı: %1 (%2)"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own, so the file's error state has to be asked. An
    // empty file is no error and yields an empty array.
    if (file.error() != QFileDevice::NoError) {
        error = u"Dosya okunamadı: %1 (%2)"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

std::optional<CatalogSet> readM3uFile(const QString& path, QString& error)
{
    std::optional<QByteArray> bytes = readPlaylistFile(path, error);
    if (!bytes)
        return std::nullopt;
    // Parse time covers deriving every name and key, as the first search would.
    const auto started = std::chrono::steady_clock::now();
    CatalogSet set;
    set.live = M3uParser::parse(std::move(*bytes));
    set.live.data().deriveAll();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    set.parseMs = took.count();
    return set;
}

std::optional<CatalogSet> loadCatalogs(const InspectArgs& args, QString& error)
{
    switch (args.sourceKind) {
    case SourceKind::file:
        return readM3uFile(args.location, error);
    case SourceKind::url:
        return loadM3uAddress(args.location, error);
    case SourceKind::xtreamFolder:
        return readXtreamFolder(args.location, { args.server, args.username, args.password }, error);
    case SourceKind::xtreamAccount:
        return loadXtreamAccount(args.server, args.username, args.password, error);
    }
    // Reached only if sourceKind holds none of the listed values. Without a default label,
    // compilers can warn when a new kind is not handled.
    return std::nullopt;
}

// Ranks pointers to the catalog's items, so the catalog must stay alive and unchanged until the
// last hit is written. Lines come out in the order rankSearch returns them.
template <class Item, class Write>
void writeHits(JsonLineWriter& out, const Catalog<Item>& catalog, const QString& query, Write write)
{
    std::vector<const Item*> items;
    items.reserve(catalog.items().size());
    for (const Item& item : catalog.items())
        items.push_back(&item);
    for (const SearchHit<Item>& hit : rankSearch(items, query))
        write(out, *hit.item, hit.score);
}

// Each kind is ranked on its own, as the live and VOD screens search them.
void writeSearch(JsonLineWriter& out, const CatalogSet& catalogs, const QString& query)
{
    writeHits(out, catalogs.live, query, &writeChannel);
    writeHits(out, catalogs.movies, query, &writeMovie);
    writeHits(out, catalogs.series, query, &writeSeries);
}

// Writes all categories of a section before its items. The absent score keeps the "score" key out
// of dump lines.
template <class Item, class Write>
void writeKind(JsonLineWriter& out, const Catalog<Item>& catalog, std::string_view section, Write write)
{
    for (const Category& category : catalog.categories())
        writeCategory(out, category, section);
    for (const Item& item : catalog.items())
        write(out, item, std::nullopt);
}

void writeCatalogs(JsonLineWriter& out, const CatalogSet& catalogs)
{
    writeKind(out, catalogs.live, "live", &writeChannel);
    writeKind(out, catalogs.movies, "movie", &writeMovie);
    writeKind(out, catalogs.series, "series", &writeSeries);
}

} // namespace

int runInspect(const InspectArgs& args, std::FILE* out, std::FILE* err)
{
    QString error;
    const std::optional<CatalogSet> catalogs = loadCatalogs(args, error);
    if (!catalogs) {
        report(err, error);
        return ExitFailure;
    }

    // Created only after a successful load, so a failed one leaves `out` untouched.
    JsonLineWriter writer(out);
    switch (args.mode) {
    case Mode::stats:
        writeStats(writer, *catalogs);
        break;
    case Mode::search:
        writeSearch(writer, *catalogs, args.query);
        break;
    case Mode::dump:
        writeCatalogs(writer, *catalogs);
        break;
    }
    // The writer's destructor flushes too but cannot report the outcome, so it is asked for here.
    // The answer also covers earlier writes made while the buffer filled up, because a failure is
    // remembered.
    if (!writer.flush()) {
        report(err, u"Çıktı yazılamadı."_s);
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace orvia::inspect
