/*
 * Exercises WatchProgress and ProgressEntry against real preference files in a temporary
 * directory. The first tests check a single entry: when it can be resumed, its derived numbers and
 * its JSON form. The later ones build a WatchProgress on a PrefsStore for one playlist id, change
 * it through save and dismiss calls, and compare the entries in memory with those read back
 * through a second path to the same file. Writes are awaited before anything is reopened, since
 * the second reader sees only what has reached the disk.
 */
#include "core/errors.h"
#include "services/key_value.h"
#include "services/prefs_store.h"
#include "services/watch_progress.h"
#include "storage_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace orvia;
using namespace Qt::StringLiterals;
using storage_test::await;
using storage_test::errorText;

namespace {

// Derives the title from the key, so "m12" gives "Film m12", which the expected JSON in
// recordKeepsKeyOrder_data spells out. Subtitle, image, series id and the dismissed flag keep
// their defaults.
ProgressEntry movie(const QString& key, qint64 position, qint64 duration, qint64 updatedAt)
{
    ProgressEntry entry;
    entry.key = key;
    entry.positionSecs = position;
    entry.durationSecs = duration;
    entry.updatedAt = updatedAt;
    entry.title = u"Film "_s + key;
    return entry;
}

// Starts from movie() and overwrites the title, so episodes with the same series id share one
// title. The series id is what sets an episode apart from a film in the grouping tests.
ProgressEntry episode(const QString& key, qint64 seriesId, qint64 position, qint64 duration, qint64 updatedAt)
{
    ProgressEntry entry = movie(key, position, duration, updatedAt);
    entry.title = u"Dizi %1"_s.arg(seriesId);
    entry.subtitle = u"S01B01"_s;
    entry.seriesId = seriesId;
    return entry;
}

// Keeps the order of the entries, so comparing the result checks sequence as well as membership.
QStringList keysOf(const QList<ProgressEntry>& entries)
{
    QStringList keys;
    for (const ProgressEntry& entry : entries)
        keys.append(entry.key);
    return keys;
}

// Overload for the vector that entries() gives; the shelf from continueWatching() goes to the
// QList version.
QStringList keysOf(const std::vector<ProgressEntry>& entries)
{
    return keysOf(QList<ProgressEntry>(entries.begin(), entries.end()));
}

} // namespace

class TestWatchProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no stored
    // value carries over from one row to the next.
    void init();

    void resumable_data();
    void resumable();
    void fractionAndRemaining_data();
    void fractionAndRemaining();
    void recordKeepsKeyOrder_data();
    void recordKeepsKeyOrder();
    void fromJson_data();
    void fromJson();
    void fromJsonRejectsWrongTypes_data();
    void fromJsonRejectsWrongTypes();

    void loadKeepsEntriesBeforeDamage_data();
    void loadKeepsEntriesBeforeDamage();
    void damagedValueIsReplacedByTheNextWrite();
    void saveAppendsOrReplacesInPlace();
    void playlistsKeepTheirOwnProgress();
    void oldestGoBeyondTheLimit_data();
    void oldestGoBeyondTheLimit();
    void dismissCoversTheWholeSeries();
    void dismissAll();
    void finishedNewestEpisodeHidesTheSeries();
    void continueWatchingShowsTheNewestTwenty();
    void continueWatchingKeepsTheFirstOfEqualTimes();
    void lastOfSeries();
    void writeFailureReachesTheCaller();

private:
    std::shared_ptr<PrefsStore> openStore() { return await(PrefsStore::open(m_path)); }
    // Another name for the same file, so that it is read from disk again.
    std::shared_ptr<PrefsStore> reopenFromDisk() { return await(PrefsStore::open(m_alias)); }
    // Puts raw text under the key that playlist 1 reads, without going through save(), so a test
    // can plant damaged or very long values. The write is awaited before the store is handed on,
    // and callers must build their WatchProgress with id 1 to see the text.
    std::shared_ptr<PrefsStore> storeHolding(const QString& stored)
    {
        auto store = openStore();
        await(store->setText(u"pl.1.progress"_s, stored));
        return store;
    }

    // Owns the directory on disk: when init() assigns a new one, the old directory and its files
    // are deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_alias;
};

void TestWatchProgress::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"real"_s));
    // The link is to the directory, not to the file, because prefs.ini does not exist yet at this
    // point. Both paths end at the same file once it is written.
    QVERIFY(QFile::link(m_dir->filePath(u"real"_s), m_dir->filePath(u"alias"_s)));
    m_path = m_dir->filePath(u"real/prefs.ini"_s);
    m_alias = m_dir->filePath(u"alias/prefs.ini"_s);
}

// An entry is resumable from 30 seconds on and below 92 % of its duration. For 6000 s the upper
// bound is 5520, so 5519 passes and 5520 does not.
void TestWatchProgress::resumable_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("expected");

    QTest::addRow("29 s of a film") << qint64(29) << qint64(6000) << false;
    QTest::addRow("30 s of a film") << qint64(30) << qint64(6000) << true;
    QTest::addRow("just before 92 %%") << qint64(5519) << qint64(6000) << true;
    QTest::addRow("at 92 %%") << qint64(5520) << qint64(6000) << false;
    QTest::addRow("at the end") << qint64(6000) << qint64(6000) << false;
    QTest::addRow("past the end") << qint64(7000) << qint64(6000) << false;
    // Without a duration there is no percentage to test, and only the 30-second minimum decides.
    QTest::addRow("no duration") << qint64(60) << qint64(0) << true;
    QTest::addRow("no duration, too early") << qint64(10) << qint64(0) << false;
    QTest::addRow("one-second duration") << qint64(60) << qint64(1) << false;
    // Long enough by the first rule, but 30 of 32 s is about 94 %, so the second rule excludes it.
    QTest::addRow("short item") << qint64(30) << qint64(32) << false;
}

void TestWatchProgress::resumable()
{
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(bool, expected);
    QCOMPARE(movie(u"m1"_s, position, duration, 0).resumable(), expected);
}

// The fraction stays within 0 to 1 and the remaining time never drops below zero. 1500 of 6000
// gives 0.25 with 4500 s left, while 7000 of 6000 gives 1.0 and 0. An unknown duration yields zero
// for both.
void TestWatchProgress::fractionAndRemaining_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("remaining");

    QTest::addRow("part way") << qint64(1500) << qint64(6000) << 0.25 << qint64(4500);
    QTest::addRow("no duration") << qint64(60) << qint64(0) << 0.0 << qint64(0);
    QTest::addRow("past the end") << qint64(7000) << qint64(6000) << 1.0 << qint64(0);
    QTest::addRow("negative position") << qint64(-10) << qint64(100) << 0.0 << qint64(100);
}

void TestWatchProgress::fractionAndRemaining()
{
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(double, fraction);
    QFETCH(qint64, remaining);

    const ProgressEntry entry = movie(u"m1"_s, position, duration, 0);
    QCOMPARE(entry.fraction(), fraction);
    QCOMPARE(entry.remaining(), std::chrono::seconds(remaining));
    // The position is passed through unclamped: the row with -10 expects -10 s here, although its
    // fraction is 0 and its remaining time is the full 100 s.
    QCOMPARE(entry.position(), std::chrono::seconds(position));
}

// Optional members are left out when unset, as the movie row shows: no "su", "im", "si" or "x".
// The second row sets them all to pin their place in the order.
void TestWatchProgress::recordKeepsKeyOrder_data()
{
    QTest::addColumn<ProgressEntry>("entry");
    QTest::addColumn<QByteArray>("json");

    QTest::addRow("movie") << movie(u"m12"_s, 30, 6000, 1700000000123)
                           << QByteArray(R"({"k":"m12","p":30,"d":6000,"t":1700000000123,"ti":"Film m12"})");

    // The small distinct numbers 1, 2 and 3 make a swap of position, duration and time visible.
    // The title holds quotes, a non-ASCII letter and a line break to cover escaping.
    ProgressEntry full = episode(u"e5"_s, 77, 1, 2, 3);
    full.title = u"Dizi \"Ö\"\n"_s;
    full.subtitle = u"S01B02 – Pilot"_s;
    full.image = u"http://i.example/p.jpg?a=1&b=2"_s;
    full.dismissed = true;
    QTest::addRow("dismissed episode with everything")
        << full
        << QByteArray(R"({"k":"e5","p":1,"d":2,"t":3,"ti":"Dizi \"Ö\"\n","su":"S01B02 – Pilot",)"
                      R"("im":"http://i.example/p.jpg?a=1&b=2","si":77,"x":1})");
}

void TestWatchProgress::recordKeepsKeyOrder()
{
    QFETCH(ProgressEntry, entry);
    QFETCH(QByteArray, json);

    // Compares bytes, so member order, spacing and escaping all count. The next check reads the
    // same bytes back and expects an equal entry.
    QCOMPARE(entry.toJson(), json);
    QCOMPARE(ProgressEntry::fromJson(QJsonDocument::fromJson(json).object()), entry);
}

void TestWatchProgress::fromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<bool>("hasSubtitle");
    QTest::addColumn<bool>("hasSeries");

    // Splices extra members in before the closing brace, so a non-empty extra must begin with a
    // comma. The name goes through "%s" because addRow() takes a printf-style format.
    const auto row = [](const char* name, const char* extra, bool dismissed, bool subtitle, bool series) {
        QTest::addRow("%s", name) << (QByteArray(R"({"k":"e1","p":40,"d":100,"t":5,"ti":"T")") + extra + "}")
                                  << dismissed << subtitle << series;
    };
    row("required only", "", false, false, false);
    row("optional nulls", R"(,"su":null,"im":null,"si":null)", false, false, false);
    row("optional values", R"(,"su":"S","im":"I","si":9)", false, true, true);
    // Only the number 1 marks an entry as dismissed, and 1.0 is the same number in JSON. Other
    // values, including true and "1", read as not dismissed instead of being rejected.
    row("x is 1", R"(,"x":1)", true, false, false);
    row("x is 1.0", R"(,"x":1.0)", true, false, false);
    row("x is 0", R"(,"x":0)", false, false, false);
    row("x is true", R"(,"x":true)", false, false, false);
    row("x is text", R"(,"x":"1")", false, false, false);
    row("x is 2", R"(,"x":2)", false, false, false);
    row("unknown members", R"(,"zz":[1,2])", false, false, false);
}

void TestWatchProgress::fromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, dismissed);
    QFETCH(bool, hasSubtitle);
    QFETCH(bool, hasSeries);

    const ProgressEntry entry = ProgressEntry::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(entry.key, u"e1"_s);
    QCOMPARE(entry.positionSecs, 40);
    QCOMPARE(entry.dismissed, dismissed);
    QCOMPARE(entry.subtitle.has_value(), hasSubtitle);
    QCOMPARE(entry.seriesId.has_value(), hasSeries);
}

// Each row spoils one member of an otherwise valid record. Optional members may be absent or null,
// as fromJson_data shows, but a value of the wrong type is still an error.
void TestWatchProgress::fromJsonRejectsWrongTypes_data()
{
    QTest::addColumn<QByteArray>("json");

    QTest::addRow("key missing") << QByteArray(R"({"p":40,"d":100,"t":5,"ti":"T"})");
    QTest::addRow("key a number") << QByteArray(R"({"k":1,"p":40,"d":100,"t":5,"ti":"T"})");
    QTest::addRow("title missing") << QByteArray(R"({"k":"m1","p":40,"d":100,"t":5})");
    QTest::addRow("title null") << QByteArray(R"({"k":"m1","p":40,"d":100,"t":5,"ti":null})");
    QTest::addRow("position text") << QByteArray(R"({"k":"m1","p":"40","d":100,"t":5,"ti":"T"})");
    QTest::addRow("position fraction") << QByteArray(R"({"k":"m1","p":40.5,"d":100,"t":5,"ti":"T"})");
    QTest::addRow("duration null") << QByteArray(R"({"k":"m1","p":40,"d":null,"t":5,"ti":"T"})");
    QTest::addRow("time missing") << QByteArray(R"({"k":"m1","p":40,"d":100,"ti":"T"})");
    // 1e300 is valid JSON and a whole number, yet far outside what a 64-bit integer can hold, so
    // it has to be refused rather than converted.
    QTest::addRow("time beyond exact integers")
        << QByteArray(R"({"k":"m1","p":40,"d":100,"t":1e300,"ti":"T"})");
    QTest::addRow("subtitle a number") << QByteArray(R"({"k":"m1","p":40,"d":100,"t":5,"ti":"T","su":3})");
    QTest::addRow("image a boolean") << QByteArray(R"({"k":"m1","p":40,"d":100,"t":5,"ti":"T","im":true})");
    QTest::addRow("series id text") << QByteArray(R"({"k":"e1","p":40,"d":100,"t":5,"ti":"T","si":"7"})");
    QTest::addRow("series id fraction") << QByteArray(R"({"k":"e1","p":40,"d":100,"t":5,"ti":"T","si":7.5})");
}

void TestWatchProgress::fromJsonRejectsWrongTypes()
{
    QFETCH(QByteArray, json);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // A typing mistake in a row's JSON would parse to an empty object, which fails for its missing
    // key. This check stops such a row from passing for the wrong reason.
    QVERIFY(!object.isEmpty());
    QVERIFY(errorText<FormatError>([&] { ProgressEntry::fromJson(object); }));
}

// Loading stops at the first bad record and keeps what came before it: m1, m2, bad, m3 gives m1
// and m2, and m3 is lost although it is intact. An m1Position of 0 stands for "m1 was not loaded".
void TestWatchProgress::loadKeepsEntriesBeforeDamage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<qint64>("m1Position");

    const QString m1 = uR"({"k":"m1","p":40,"d":100,"t":1,"ti":"A"})"_s;
    const QString m2 = uR"({"k":"m2","p":40,"d":100,"t":2,"ti":"B"})"_s;
    const QString m3 = uR"({"k":"m3","p":40,"d":100,"t":3,"ti":"C"})"_s;
    const QString bad = uR"({"k":"m9","p":"40","d":100,"t":9,"ti":"X"})"_s;

    QTest::addRow("whole") << u"[%1,%2,%3]"_s.arg(m1, m2, m3) << QStringList { u"m1"_s, u"m2"_s, u"m3"_s }
                           << qint64(40);
    QTest::addRow("empty array") << u"[]"_s << QStringList() << qint64(0);
    QTest::addRow("bad record in the middle")
        << u"[%1,%2,%3,%4]"_s.arg(m1, m2, bad, m3) << QStringList { u"m1"_s, u"m2"_s } << qint64(40);
    QTest::addRow("bad record first") << u"[%1,%2]"_s.arg(bad, m1) << QStringList() << qint64(0);
    QTest::addRow("element not an object")
        << u"[%1,5,%2]"_s.arg(m1, m2) << QStringList { u"m1"_s } << qint64(40);
    QTest::addRow("not an array") << m1 << QStringList() << qint64(0);
    // The missing bracket makes the whole text unparsable, so not even the two complete records
    // are kept. Damage inside a record and damage to the array's syntax thus have different
    // results.
    QTest::addRow("not JSON") << u"[%1,%2"_s.arg(m1, m2) << QStringList() << qint64(0);
    QTest::addRow("empty text") << QString() << QStringList() << qint64(0);
    // m1 occurs twice. The later record's position 70 wins, but m1 stays ahead of m2, the same
    // rule that save() follows.
    QTest::addRow("later record of a key replaces it in place")
        << u"[%1,%2,%3]"_s.arg(m1, m2, uR"({"k":"m1","p":70,"d":100,"t":8,"ti":"A"})"_s)
        << QStringList { u"m1"_s, u"m2"_s } << qint64(70);
}

void TestWatchProgress::loadKeepsEntriesBeforeDamage()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, keys);
    QFETCH(qint64, m1Position);

    const WatchProgress progress(storeHolding(stored), 1);
    QCOMPARE(keysOf(progress.entries()), keys);
    const ProgressEntry* m1 = progress.find(u"m1"_s);
    QCOMPARE(m1 ? m1->positionSecs : 0, m1Position);
}

// A save writes the whole list held in memory, not just the new entry. The unreadable m2 was
// dropped on loading, so afterwards the file holds m1 and m3 and loads completely.
void TestWatchProgress::damagedValueIsReplacedByTheNextWrite()
{
    const QString stored = uR"([{"k":"m1","p":40,"d":100,"t":1,"ti":"A"},{"k":"m2","p":"x"}])"_s;
    WatchProgress progress(storeHolding(stored), 1);
    await(progress.save(movie(u"m3"_s, 50, 100, 3)));

    const WatchProgress reread(reopenFromDisk(), 1);
    QCOMPARE(keysOf(reread.entries()), QStringList({ u"m1"_s, u"m3"_s }));
}

void TestWatchProgress::saveAppendsOrReplacesInPlace()
{
    WatchProgress progress(openStore(), 1);
    QVERIFY(progress.entries().empty());
    QCOMPARE(progress.storageKey(), u"pl.1.progress"_s);

    await(progress.save(movie(u"m1"_s, 100, 6000, 10)));
    await(progress.save(episode(u"e1"_s, 7, 100, 3000, 11)));
    await(progress.save(movie(u"m2"_s, 100, 6000, 12)));
    // The entry passed in has zeros for position, duration and time, so the stored m1 must be
    // found by its key.
    await(progress.dismiss(movie(u"m1"_s, 0, 0, 0)));
    QVERIFY(progress.find(u"m1"_s)->dismissed);

    // Watching again replaces the entry where it stands, no longer dismissed.
    await(progress.save(movie(u"m1"_s, 200, 6000, 20)));
    QCOMPARE(keysOf(progress.entries()), QStringList({ u"m1"_s, u"e1"_s, u"m2"_s }));
    QCOMPARE(progress.find(u"m1"_s)->positionSecs, 200);
    QVERIFY(!progress.find(u"m1"_s)->dismissed);
    QCOMPARE(progress.find(u"nothing"_s), nullptr);

    const WatchProgress reread(reopenFromDisk(), 1);
    QCOMPARE(reread.entries(), progress.entries());
    // The stored text must equal encode() exactly, which is stricter than the comparison of parsed
    // entries above.
    QCOMPARE(reopenFromDisk()->text(u"pl.1.progress"_s), std::optional(QString::fromUtf8(progress.encode())));
}

// Both objects share one store, so the second save must not overwrite the first. The ids 3 and 31
// are chosen so that one is a prefix of the other, which would expose keys matched by prefix.
void TestWatchProgress::playlistsKeepTheirOwnProgress()
{
    const auto store = openStore();
    WatchProgress three(store, 3);
    WatchProgress thirtyOne(store, 31);
    await(three.save(movie(u"m1"_s, 100, 6000, 1)));
    await(thirtyOne.save(movie(u"m2"_s, 100, 6000, 2)));

    QCOMPARE(keysOf(WatchProgress(reopenFromDisk(), 3).entries()), QStringList { u"m1"_s });
    QCOMPARE(keysOf(WatchProgress(reopenFromDisk(), 31).entries()), QStringList { u"m2"_s });
    QCOMPARE(thirtyOne.storageKey(), u"pl.31.progress"_s);
}

// A save that makes 401 entries drops the one with the smallest time. In the second row that is
// the entry just saved, although it stands last in the list, so age decides and not position.
void TestWatchProgress::oldestGoBeyondTheLimit_data()
{
    QTest::addColumn<qint64>("newTime");
    QTest::addColumn<QString>("removed");

    // The 400 stored entries carry the times 1000..1399, out of order.
    QTest::addRow("new entry is the newest") << qint64(5000) << u"m-oldest"_s;
    QTest::addRow("new entry is the oldest") << qint64(1) << u"m-new"_s;
}

void TestWatchProgress::oldestGoBeyondTheLimit()
{
    QFETCH(qint64, newTime);
    QFETCH(QString, removed);

    // 37 and 400 share no factor, so the remainders run through 0..399 without repeats: 1000,
    // 1037, 1074 and so on, wrapping to 1007 at i = 11. With unique times there is exactly one
    // oldest entry.
    QList<qint64> times;
    for (qint64 i = 0; i < 400; ++i)
        times.append(1000 + (i * 37) % 400); // every time once, out of order

    // Written directly, so the test does not rewrite the value 400 times.
    QByteArray stored = "[";
    QStringList keptOrder;
    for (qsizetype i = 0; i < times.size(); ++i) {
        const QString key = times[i] == 1000 ? u"m-oldest"_s : u"m%1"_s.arg(i);
        stored += (i ? "," : "") + movie(key, 100, 6000, times[i]).toJson();
        keptOrder.append(key);
    }
    stored += "]";
    WatchProgress progress(storeHolding(QString::fromUtf8(stored)), 1);
    QCOMPARE(progress.entries().size(), std::size_t(400));

    await(progress.save(movie(u"m-new"_s, 100, 6000, newTime)));
    // Builds the expected list by appending the new key and then taking out the removed one. When
    // the new entry itself is removed, this leaves the original 400 in their old order.
    keptOrder.append(u"m-new"_s);
    keptOrder.removeOne(removed);
    QCOMPARE(progress.entries().size(), std::size_t(400));
    QCOMPARE(progress.find(removed), nullptr);
    QCOMPARE(keysOf(progress.entries()), keptOrder);
    QCOMPARE(keysOf(WatchProgress(reopenFromDisk(), 1).entries()), keptOrder);
}

// The shelf shows one entry per series, the newest, and sorts by time with the latest first.
// Series 7 is therefore represented by e2 (time 2) and not e1 (time 1).
void TestWatchProgress::dismissCoversTheWholeSeries()
{
    WatchProgress progress(openStore(), 1);
    await(progress.save(episode(u"e1"_s, 7, 600, 3000, 1)));
    await(progress.save(episode(u"e2"_s, 7, 900, 3000, 2)));
    await(progress.save(episode(u"e9"_s, 8, 900, 3000, 3)));
    await(progress.save(movie(u"m1"_s, 900, 6000, 4)));
    QCOMPARE(keysOf(progress.continueWatching()), QStringList({ u"m1"_s, u"e9"_s, u"e2"_s }));

    // Dismissing one episode takes the whole series off the shelf, nothing else.
    await(progress.dismiss(*progress.find(u"e1"_s)));
    QVERIFY(progress.find(u"e1"_s)->dismissed);
    QVERIFY(progress.find(u"e2"_s)->dismissed);
    QVERIFY(!progress.find(u"e9"_s)->dismissed);
    QCOMPARE(keysOf(progress.continueWatching()), QStringList({ u"m1"_s, u"e9"_s }));
    QCOMPARE(
        keysOf(WatchProgress(reopenFromDisk(), 1).continueWatching()), QStringList({ u"m1"_s, u"e9"_s }));

    // A new position for any episode brings the series back.
    await(progress.save(episode(u"e1"_s, 7, 700, 3000, 10)));
    QCOMPARE(keysOf(progress.continueWatching()), QStringList({ u"e1"_s, u"m1"_s, u"e9"_s }));

    // A movie is dismissed alone.
    await(progress.dismiss(movie(u"m1"_s, 0, 0, 0)));
    QCOMPARE(keysOf(progress.continueWatching()), QStringList({ u"e1"_s, u"e9"_s }));
}

// Dismissing hides entries but does not delete them: both are still in the file, in their old
// order, with the flag set.
void TestWatchProgress::dismissAll()
{
    WatchProgress progress(openStore(), 1);
    await(progress.save(episode(u"e1"_s, 7, 600, 3000, 1)));
    await(progress.save(movie(u"m1"_s, 900, 6000, 2)));
    await(progress.dismissAll());

    QVERIFY(progress.continueWatching().isEmpty());
    const WatchProgress reread(reopenFromDisk(), 1);
    QCOMPARE(keysOf(reread.entries()), QStringList({ u"e1"_s, u"m1"_s }));
    for (const ProgressEntry& entry : reread.entries())
        QVERIFY(entry.dismissed);
}

// The newest episode is picked first and only then tested for being resumable. e2 stands at 2990
// of 3000, past 92 %, so the series disappears. Filtering first would wrongly bring back e1 at 600
// of 3000.
void TestWatchProgress::finishedNewestEpisodeHidesTheSeries()
{
    WatchProgress progress(openStore(), 1);
    await(progress.save(episode(u"e1"_s, 7, 600, 3000, 1))); // half watched
    await(progress.save(episode(u"e2"_s, 7, 2990, 3000, 2))); // finished, newer

    QVERIFY(progress.continueWatching().isEmpty());
    QCOMPARE(progress.lastOfSeries(7)->key, u"e2"_s);
}

// The multiplier 7 shares no factor with 25, so the times 100..124 occur once each, starting 100,
// 107, 114, 121, 103. The shelf must sort by time and cut after twenty, leaving 124 down to 105.
void TestWatchProgress::continueWatchingShowsTheNewestTwenty()
{
    WatchProgress progress(openStore(), 1);
    QStringList newestFirst;
    for (int i = 0; i < 25; ++i) {
        // Saved out of time order: times are a permutation of 100..124.
        const qint64 time = 100 + (i * 7) % 25;
        const QString key = u"m%1"_s.arg(time);
        await(progress.save(movie(key, 600, 6000, time)));
    }
    // These two have the latest times but cannot be resumed, one being finished and the other only
    // 5 s in. They must be filtered out before the cut, or they would use up two of the twenty
    // places.
    await(progress.save(movie(u"m-finished"_s, 6000, 6000, 999)));
    await(progress.save(movie(u"m-early"_s, 5, 6000, 998)));
    for (qint64 time = 124; time > 104; --time)
        newestFirst.append(u"m%1"_s.arg(time));
    QCOMPARE(keysOf(progress.continueWatching()), newestFirst);
}

// On equal times the entry stored earlier wins, both on the shelf and in lastOfSeries(), so the
// two agree on which episode stands for the series.
void TestWatchProgress::continueWatchingKeepsTheFirstOfEqualTimes()
{
    WatchProgress progress(openStore(), 1);
    await(progress.save(episode(u"e1"_s, 7, 600, 3000, 50)));
    await(progress.save(episode(u"e2"_s, 7, 700, 3000, 50)));
    QCOMPARE(keysOf(progress.continueWatching()), QStringList { u"e1"_s });
    QCOMPARE(progress.lastOfSeries(7)->key, u"e1"_s);
}

// e3 is saved before e1 but has the later time, so the answer cannot come from saving order. e9
// and m7 are newer still, but one belongs to series 8 and the other to none.
void TestWatchProgress::lastOfSeries()
{
    WatchProgress progress(openStore(), 1);
    QCOMPARE(progress.lastOfSeries(7), std::nullopt);
    await(progress.save(episode(u"e3"_s, 7, 600, 3000, 30)));
    await(progress.save(episode(u"e1"_s, 7, 600, 3000, 10)));
    await(progress.save(episode(u"e9"_s, 8, 600, 3000, 90)));
    await(progress.save(movie(u"m7"_s, 600, 3000, 99)));
    await(progress.dismiss(*progress.find(u"e3"_s)));

    const auto last = progress.lastOfSeries(7);
    QVERIFY(last);
    QCOMPARE(last->key, u"e3"_s);
    // Unlike the shelf, this lookup does not skip dismissed entries; the flag comes back with the
    // result.
    QVERIFY(last->dismissed);
    QCOMPARE(progress.lastOfSeries(5), std::nullopt);
}

void TestWatchProgress::writeFailureReachesTheCaller()
{
    // A plain file stands where the store needs a directory, so prefs.ini can never be created
    // below it. The inner scope closes the file before the store is opened.
    const QString blocker = m_dir->filePath(u"blocked"_s);
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Opening is outside errorText(), so it has to succeed; the failure must appear only when
    // something is written.
    WatchProgress progress(await(PrefsStore::open(blocker + u"/prefs.ini"_s)), 1);

    const auto saveError
        = errorText<StorageError>([&] { await(progress.save(movie(u"m1"_s, 100, 6000, 1))); });
    QVERIFY(saveError);
    QVERIFY2(saveError->contains(u"pl.1.progress"_s), qPrintable(*saveError));
    // The failed save still leaves m1 in memory. The dismiss() below relies on that, since it
    // dereferences the result of find().
    QCOMPARE(keysOf(progress.entries()), QStringList { u"m1"_s });

    QVERIFY(errorText<StorageError>([&] { await(progress.dismiss(*progress.find(u"m1"_s))); }));
    QVERIFY(errorText<StorageError>([&] { await(progress.dismissAll()); }));
}

// The tests need no windows, so this main creates a QCoreApplication only. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestWatchProgress)
#include "test_watch_progress.moc"
