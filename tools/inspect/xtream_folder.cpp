/*
 * Builds a CatalogSet from Xtream answers saved as JSON files. For live channels, movies and
 * series in turn, catalogueOf reads the categories file, then the items file, and hands both to
 * the reader for that kind. Failures travel as ReadFailure from the helpers up to
 * readXtreamFolder, which turns them into its error text. Live channels also need an address built
 * from the account, so that is prepared before the reading starts.
 */
#include "xtream_folder.h"

#include "core/errors.h"
#include "services/xtream_client.h"
#include "services/xtream_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvia::inspect {

namespace {

// Carries a message ready to show. It is not a std::exception, so readXtreamFolder's handler takes
// these alone and other exceptions pass on to the caller.
struct ReadFailure {
    QString message;
};

// The answer saved for `action`; none when there is no such file.
std::optional<QByteArray> savedAnswer(const QDir& folder, const char* action)
{
    const QString path = folder.filePath(QLatin1String(action) + u".json"_s);
    // A folder of that name counts as absent too, instead of failing at open.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReadFailure { u"Dosya açılamadı: %1 (%2)"_s.arg(path, file.errorString()) };
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so this check keeps a cut-off answer from
    // being parsed.
    if (file.error() != QFileDevice::NoError)
        throw ReadFailure { u"Dosya okunamadı: %1 (%2)"_s.arg(path, file.errorString()) };
    return bytes;
}

// Runs a reader over one saved answer, naming the file in its failure.
template <class Read> auto readAnswer(const char* action, Read read)
{
    try {
        return read();
    } catch (const std::exception& failure) {
        throw ReadFailure { u"%1.json: %2"_s.arg(
            QLatin1String(action), friendlyError(failure, u"Liste yüklenemedi"_s)) };
    }
}

QList<xtream::ListedCategory> categoriesOf(const QDir& folder, const char* action)
{
    std::optional<QByteArray> body = savedAnswer(folder, action);
    if (!body)
        return {};
    return readAnswer(action, [&] { return xtream::readCategories(std::move(*body)); });
}

template <class Item, class Read>
Catalog<Item> catalogueOf(
    const QDir& folder, const char* categoriesAction, const char* itemsAction, Read read)
{
    // The categories come first because the items reader takes them as input. A broken categories
    // file therefore fails the load even when the items file is absent.
    const QList<xtream::ListedCategory> categories = categoriesOf(folder, categoriesAction);
    std::optional<QByteArray> body = savedAnswer(folder, itemsAction);
    if (!body)
        return Catalog<Item>::empty();
    return readAnswer(itemsAction, [&] { return read(std::move(*body), categories); });
}

// Goes through XtreamClient so that the server is normalised and the live address built by the
// client's own code. The client lives only for this call.
xtream::LiveAddress liveAddressOf(const XtreamAccountAddress& account)
{
    const XtreamClient client(XtreamClient::normalizeServer(account.server), account.username,
        account.password, nullptr, u"m3u8"_s);
    return client.liveAddress();
}

} // namespace

std::optional<CatalogSet> readXtreamFolder(
    const QString& folder, const XtreamAccountAddress& address, QString& error)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        error = info.exists() ? u"Bu bir klasör değil: %1"_s.arg(folder)
                              : u"Klasör bulunamadı: %1"_s.arg(folder);
        return std::nullopt;
    }
    const QDir dir(folder);
    const xtream::LiveAddress live = liveAddressOf(address);
    try {
        // The measured time spans the file reads as well as the parsing of all three kinds.
        const auto started = std::chrono::steady_clock::now();
        // Filled locally and returned only after all three kinds succeed, so a failure in the
        // series drops the live channels and movies already read.
        CatalogSet set;
        set.live = catalogueOf<Channel>(dir, "get_live_categories", "get_live_streams",
            [&](QByteArray body, const QList<xtream::ListedCategory>& categories) {
                return xtream::readLiveStreams(std::move(body), categories, live);
            });
        set.movies = catalogueOf<Movie>(dir, "get_vod_categories", "get_vod_streams", &xtream::readMovies);
        set.series = catalogueOf<Series>(dir, "get_series_categories", "get_series", &xtream::readSeries);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
        set.parseMs = took.count();
        return set;
    } catch (const ReadFailure& failure) {
        error = failure.message;
    }
    return std::nullopt;
}

} // namespace orvia::inspect
