#include "inspect_runner.h"

#include "json_line_writer.h"

#include "core/library.h"
#include "services/m3u_parser.h"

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
    if (file.error() != QFileDevice::NoError) {
        error = u"Dosya okunamadı: %1 (%2)"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

void writeCategory(JsonLineWriter& out, const Category& category)
{
    const ParsedName& parsed = category.parsed();
    out.beginObject();
    out.text("kind", std::string_view("category"));
    out.text("id", QStringView(category.id()));
    out.text("name", QStringView(category.name()));
    out.integer("count", category.count());
    out.text("prefix", parsed.prefix);
    out.text("displayName", QStringView(parsed.name));
    out.boolean("isAdult", category.isAdult());
    out.text("searchKey", QStringView(category.searchKey()));
    out.text("displayKey", QStringView(category.displayKey()));
    out.endObject();
}

void writeChannel(JsonLineWriter& out, const Channel& channel, std::optional<int> score)
{
    const ParsedNameText& parsed = channel.parsed();
    out.beginObject();
    out.text("kind", std::string_view("channel"));
    out.id("id", channel.key());
    out.integer("number", channel.number());
    out.text("name", channel.name());
    out.text("displayName", parsed.name);
    out.text("prefix", parsed.prefix);
    out.text("quality", parsed.quality);
    out.text("searchKey", channel.searchKey());
    out.text("categoryId", channel.categoryId());
    out.text("url", channel.url());
    out.text("logo", channel.logo());
    out.text("initials", QStringView(channel.initials()));
    if (score)
        out.integer("score", *score);
    out.endObject();
}

void writeStats(JsonLineWriter& out, const Catalog<Channel>& catalog, double parseMs)
{
    out.beginObject();
    out.text("kind", std::string_view("stats"));
    out.integer("categories", qint64(catalog.categories().size()));
    out.integer("channels", qint64(catalog.items().size()));
    out.decimal("parseMs", parseMs, 3);
    out.endObject();
}

void writeSearch(JsonLineWriter& out, const Catalog<Channel>& catalog, const QString& query)
{
    std::vector<const Channel*> channels;
    channels.reserve(catalog.items().size());
    for (const Channel& channel : catalog.items())
        channels.push_back(&channel);
    for (const SearchHit<Channel>& hit : rankSearch(channels, query))
        writeChannel(out, *hit.item, hit.score);
}

void writeCatalog(JsonLineWriter& out, const Catalog<Channel>& catalog)
{
    for (const Category& category : catalog.categories())
        writeCategory(out, category);
    for (const Channel& channel : catalog.items())
        writeChannel(out, channel, std::nullopt);
}

} // namespace

int runInspect(const InspectArgs& args, std::FILE* out, std::FILE* err)
{
    if (args.sourceKind == SourceKind::url) {
        report(err,
            u"Adresten okuma henüz yok: adresler liste yükleyicisiyle gelecek. "
            "Şimdilik bir dosya verin: %1"_s.arg(args.location));
        return ExitUsage;
    }
    QString error;
    std::optional<QByteArray> bytes = readPlaylistFile(args.location, error);
    if (!bytes) {
        report(err, error);
        return ExitFailure;
    }

    // Parse time covers deriving every name and key, as the first search would.
    const auto started = std::chrono::steady_clock::now();
    const Catalog<Channel> catalog = M3uParser::parse(std::move(*bytes));
    catalog.data().deriveAll();
    const std::chrono::duration<double, std::milli> parseTime = std::chrono::steady_clock::now() - started;

    JsonLineWriter writer(out);
    switch (args.mode) {
    case Mode::stats:
        writeStats(writer, catalog, parseTime.count());
        break;
    case Mode::search:
        writeSearch(writer, catalog, args.query);
        break;
    case Mode::dump:
        writeCatalog(writer, catalog);
        break;
    }
    if (!writer.flush()) {
        report(err, u"Çıktı yazılamadı."_s);
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace orvia::inspect
