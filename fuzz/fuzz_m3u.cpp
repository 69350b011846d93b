// libFuzzer entry point: any bytes through the M3U parser, then every record's
// members, derived ones included, read back byte by byte so the sanitizers
// see each view. A broken invariant traps.
#include "core/m3u_parser.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Volatile, so the compiler must keep the stores and with them the reads they depend on.
volatile unsigned char g_sink;

void touch(orvia::Text text)
{
    unsigned char sum = 0;
    for (char c : text.view())
        sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
    g_sink = sum;
}

// Only the size is read; the point is that the string could be built.
void touch(const QString& text)
{
    g_sink = static_cast<unsigned char>(text.size());
}

// Traps instead of using assert, so the checks also hold in builds with NDEBUG, and libFuzzer
// records the input as a crash.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvia;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const qsizetype comma = M3uParser::lastCommaOutsideQuotes(std::string_view(bytes.constData(), size));
    // -1 stands for no comma found; any other result must index a real comma.
    check(comma == -1 || (comma >= 0 && std::size_t(comma) < size && bytes[comma] == ','));

    const Catalog<Channel> catalog = M3uParser::parse(bytes);
    catalog.data().deriveAll();

    QSet<QString> categoryIds;
    std::size_t counted = 0;
    for (const Category& category : catalog.categories()) {
        touch(category.id());
        touch(category.name());
        touch(category.parsed().name);
        if (category.parsed().prefix)
            touch(*category.parsed().prefix);
        g_sink = category.isAdult();
        touch(category.searchKey());
        touch(category.displayKey());
        // A category exists only through its channels, so an empty one is an error.
        check(category.count() > 0);
        check(!categoryIds.contains(category.id()));
        categoryIds.insert(category.id());
        counted += std::size_t(category.count());
    }
    // Each channel belongs to one category: three channels may split as 2 and 1, but the sum must
    // stay 3.
    check(counted == catalog.items().size());

    qint64 position = 0;
    for (const Channel& channel : catalog.items()) {
        ++position;
        // Positions start at 1 and have no gaps, so the first channel has key {'m', 1} and id
        // "m1".
        check(channel.key() == ItemKey { 'm', position });
        check(channel.id() == QStringLiteral("m%1").arg(position));
        check(!channel.streamId() && !channel.added());
        g_sink = static_cast<unsigned char>(channel.number());
        touch(channel.name());
        // The limit is in bytes, not characters.
        check(channel.name().size() <= M3uParser::MaxNameBytes);
        touch(channel.logo());
        // The prefix covers https as well.
        check(!channel.logo().present() || channel.logo().view().starts_with("http"));
        touch(channel.categoryId());
        // Needs the set filled by the category loop, so that loop has to run first.
        check(categoryIds.contains(channel.categoryId().toQString()));
        touch(channel.url());
        check(!channel.url().isEmpty());
        const ParsedNameText& parsed = channel.parsed();
        touch(parsed.name);
        touch(parsed.prefix);
        touch(parsed.quality);
        touch(channel.displayName());
        touch(channel.quality());
        touch(channel.searchKey());
        touch(channel.initials());
    }
    return 0;
}
