/*
 * Drives AppPrefs and LibraryPrefs over PrefsStore on real INI files and checks what they hold in
 * memory, what they signal and what ends up on disk. Before each test function or data row, init()
 * makes a fresh folder; a test writes through openStore() and reads back through reopenFromDisk(),
 * which reaches the same file by a symbolic link. Changes are coroutine tasks, and await() drives
 * one to its end. The last tests put a file in place of the store's folder to see what a failed
 * write leaves behind.
 */
#include "services/app_prefs.h"
#include "services/key_value.h"
#include "services/library_prefs.h"
#include "services/prefs_store.h"
#include "storage_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvia;
using namespace Qt::StringLiterals;
using storage_test::await;
using storage_test::errorText;

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name without the ending, which then runs once for each row.
class TestPrefs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void appPrefsDefaults();
    void appPrefsStoreTextsUnchanged_data();
    void appPrefsStoreTextsUnchanged();
    void pinHash_data();
    void pinHash();
    void checkPinWithoutPinIsFalse_data();
    void checkPinWithoutPinIsFalse();
    void setPinAndRemoveIt();

    void pushFrontRule_data();
    void pushFrontRule();
    void recentListsStayWithinTheirLimits_data();
    void recentListsStayWithinTheirLimits();
    void pushWorksOnTheStoredList();
    void playlistsDoNotShareLists();
    void showAdultIsOneSwitchForAllPlaylists();
    void sharedStoreIsOneInstance();
    void listsRoundTripThroughTheFile_data();
    void listsRoundTripThroughTheFile();

    void writesReachTheDiskInOrder();
    void pendingWritesSurviveTheStore();
    void writeFailureReachesTheCaller();
    void failedGlobalWriteRollsBack_data();
    void failedGlobalWriteRollsBack();

private:
    std::shared_ptr<PrefsStore> openStore() { return await(PrefsStore::open(m_path)); }
    // The same file under another name: Qt keeps one parsed copy per file name
    // in a process, so only another name makes it read the disk again.
    std::shared_ptr<PrefsStore> reopenFromDisk() { return await(PrefsStore::open(m_alias)); }

    // Held by pointer so that init() can replace it; destroying the old object removes its folder
    // with all files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_alias;
    // One folder for the whole run, because the environment variable set in initTestCase() keeps
    // pointing at it.
    QTemporaryDir m_configHome;
    // Counts the calls of init() and goes into the file name, so no two rounds use the same name.
    int m_round = 0;
};

void TestPrefs::initTestCase()
{
    // The shared store lives in the user's configuration folder: a temporary one here.
    QVERIFY(m_configHome.isValid());
    // This has to happen before the first load() of either class, as the place of the shared file
    // is worked out from this variable. Set later, the tests could write into the real settings of
    // the user who runs them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome.path()));
}

void TestPrefs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"real"_s));
    // "alias" is a symbolic link to the folder "real", so both paths lead to one file while their
    // texts differ.
    QVERIFY(QFile::link(m_dir->filePath(u"real"_s), m_dir->filePath(u"alias"_s)));
    // The first round gives real/prefs-1.ini and alias/prefs-1.ini, the second prefs-2.ini, and so
    // on. Only the names are set here; the file itself appears with the first write.
    const QString name = u"prefs-%1.ini"_s.arg(++m_round);
    m_path = m_dir->filePath(u"real/"_s + name);
    m_alias = m_dir->filePath(u"alias/"_s + name);
}

void TestPrefs::appPrefsDefaults()
{
    // Nothing has been written under this name yet, so each value compared below is what the
    // getter gives for a missing key.
    const AppPrefs prefs(openStore());
    QCOMPARE(prefs.liveSort(), u"default"_s);
    QCOMPARE(prefs.vodSort(), u"default"_s);
    QCOMPARE(prefs.subtitleLang(), u"auto"_s);
    QCOMPARE(prefs.audioLang(), u"auto"_s);
    QCOMPARE(prefs.hasPin(), false);
}

void TestPrefs::appPrefsStoreTextsUnchanged_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");

    // Every row's value differs from the default of its property; otherwise the first write would
    // change nothing and the signal count of 1 would fail.
    QTest::addRow("live sort") << u"liveSort"_s << u"az"_s;
    QTest::addRow("vod sort") << u"vodSort"_s << u"rating"_s;
    QTest::addRow("subtitles off") << u"subtitleLang"_s << u"off"_s;
    QTest::addRow("audio") << u"audioLang"_s << u"tr"_s;
    // Text outside the known choices must be kept as it is. The comma, the quotes and the
    // non-ASCII letters also have a meaning or an encoding of their own in an INI file.
    QTest::addRow("not validated") << u"vodSort"_s << u"yeni, \"özel\""_s;
    // A stored empty text is not the same as a missing key: after reopening, liveSort must be
    // empty and not "default".
    QTest::addRow("empty") << u"liveSort"_s << QString();
}

void TestPrefs::appPrefsStoreTextsUnchanged()
{
    QFETCH(QString, property);
    QFETCH(QString, value);

    {
        AppPrefs prefs(openStore());
        // Picks the setter by property name. A name that matches none of the first three ends at
        // setAudioLang, so a row for a new property needs its own branch here.
        const auto set = [&](const QString& v) {
            if (property == u"liveSort"_s)
                return prefs.setLiveSort(v);
            if (property == u"vodSort"_s)
                return prefs.setVodSort(v);
            if (property == u"subtitleLang"_s)
                return prefs.setSubtitleLang(v);
            return prefs.setAudioLang(v);
        };
        // For "liveSort" this gives "liveSortChanged()", so each property has to keep a notify
        // signal named after it.
        const QByteArray notify = property.toLatin1() + "Changed()";
        // The leading "2" is the mark that the SIGNAL() macro puts before a signature; a spy built
        // from text needs it. A misspelt signal only makes the spy invalid, hence the check on the
        // next line.
        QSignalSpy changed(&prefs, QByteArray("2" + notify).constData());
        QVERIFY(changed.isValid());

        await(set(value));
        QCOMPARE(prefs.property(property.toLatin1().constData()).toString(), value);
        QCOMPARE(changed.size(), 1);
        // Writing the value that is already there must not signal again, so the count stays at 1.
        await(set(value));
        QCOMPARE(changed.size(), 1);
    }
    // The writing object is gone by now, so the value can only come from the file.
    const AppPrefs reopened(reopenFromDisk());
    QCOMPARE(reopened.property(property.toLatin1().constData()).toString(), value);
}

void TestPrefs::pinHash_data()
{
    // The expected hashes are fixed texts and not computed here. A change to the prefix, the text
    // encoding or the digest therefore fails, as it would also stop PINs that are already stored
    // from matching.
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("hash");

    // printf 'orvia-pin1/<pin>' | openssl dgst -sha256 -binary | base64
    QTest::addRow("1234") << u"1234"_s << u"Wgh2oaynW6G7cMAE6fAJqwd/UeV89BHE7icXGYGJF7E="_s;
    QTest::addRow("0000") << u"0000"_s << u"4Z55zKfDVPdti6WMa3u1AgOje79jpp/HXWO0FvD1lBI="_s;
    // An empty PIN still has a hash, that of the prefix "orvia-pin1/" alone.
    QTest::addRow("empty") << QString() << u"6SWp7di9Sp/RA4H1y1XDdWrKzNwuohMqRrNR3C3JVjY="_s;
    // The five letters make six bytes, because ş takes two in UTF-8; a Latin-1 conversion would
    // lose that letter and give another hash.
    QTest::addRow("non-ASCII as UTF-8") << u"şifre"_s << u"Rh0YMmLjZENQAUSAT0HIsRxMu5trAoNE/AQpO2vHArw="_s;
}

void TestPrefs::pinHash()
{
    QFETCH(QString, pin);
    QFETCH(QString, hash);
    QCOMPARE(AppPrefs::hashPin(pin), hash);
}

void TestPrefs::checkPinWithoutPinIsFalse_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addRow("a PIN") << u"1234"_s;
    // With no PIN stored, an empty entry must not pass as equal to the missing one.
    QTest::addRow("empty") << QString();
}

void TestPrefs::checkPinWithoutPinIsFalse()
{
    QFETCH(QString, pin);
    const AppPrefs prefs(openStore());
    QCOMPARE(await(prefs.checkPin(pin)), false);
}

void TestPrefs::setPinAndRemoveIt()
{
    {
        AppPrefs prefs(openStore());
        QSignalSpy hasPinChanged(&prefs, &AppPrefs::hasPinChanged);

        await(prefs.setPin(u"1234"_s));
        QVERIFY(prefs.hasPin());
        QCOMPARE(hasPinChanged.size(), 1);
        QVERIFY(await(prefs.checkPin(u"1234"_s)));
        QVERIFY(!await(prefs.checkPin(u"4321"_s)));
        // The PIN is compared exactly: a trailing space makes it another PIN, so nothing is
        // trimmed on the way.
        QVERIFY(!await(prefs.checkPin(u"1234 "_s)));

        // The same PIN again stores the same text; a new PIN keeps hasPin as it is.
        await(prefs.setPin(u"1234"_s));
        await(prefs.setPin(u"5678"_s));
        // hasPin went from false to true once, at the first setPin(). Neither the repeated PIN nor
        // the change to 5678 moves it, so the count is still 1.
        QCOMPARE(hasPinChanged.size(), 1);
        QVERIFY(!await(prefs.checkPin(u"1234"_s)));
        QVERIFY(await(prefs.checkPin(u"5678"_s)));
    }
    {
        // Only the hash is on disk.
        QFile file(m_path);
        // Reads the raw bytes and not the parsed settings, so that the PIN would be found under
        // whatever key it stood.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.contains(AppPrefs::hashPin(u"5678"_s).toLatin1()));
        // This search also runs over the hash itself, so a PIN used here must not occur as digits
        // inside its own Base64 text.
        QVERIFY(!content.contains("5678"));

        AppPrefs reopened(reopenFromDisk());
        QVERIFY(reopened.hasPin());
        QVERIFY(await(reopened.checkPin(u"5678"_s)));

        QSignalSpy hasPinChanged(&reopened, &AppPrefs::hasPinChanged);
        // An empty optional removes the PIN. hasPin falls from true to false, which is the one
        // signal that this new spy counts.
        await(reopened.setPin(std::nullopt));
        QVERIFY(!reopened.hasPin());
        QCOMPARE(hasPinChanged.size(), 1);
        // The PIN that was right a moment ago is refused, since there is nothing left to compare
        // it with.
        QVERIFY(!await(reopened.checkPin(u"5678"_s)));
    }
}

void TestPrefs::pushFrontRule_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("into empty") << QStringList() << u"a"_s << 3 << QStringList { u"a"_s };
    QTest::addRow("new in front") << QStringList { u"b"_s, u"c"_s } << u"a"_s << 3
                                  << QStringList { u"a"_s, u"b"_s, u"c"_s };
    // The old place is given up when the value moves: b, a, c becomes a, b, c and not a, b, a.
    QTest::addRow("moves to front") << QStringList { u"b"_s, u"a"_s, u"c"_s } << u"a"_s << 3
                                    << QStringList { u"a"_s, u"b"_s, u"c"_s };
    QTest::addRow("already first") << QStringList { u"a"_s, u"b"_s } << u"a"_s << 3
                                   << QStringList { u"a"_s, u"b"_s };
    // Four values for three places: a, b, c, d is cut at the end and d, the oldest, goes.
    QTest::addRow("cut to limit") << QStringList { u"b"_s, u"c"_s, u"d"_s } << u"a"_s << 3
                                  << QStringList { u"a"_s, u"b"_s, u"c"_s };
    // The list is full, but the value is already in it, so the length stays at 3 and neither b nor
    // c is pushed out.
    QTest::addRow("moved from the end of a full list")
        << QStringList { u"b"_s, u"c"_s, u"a"_s } << u"a"_s << 3 << QStringList { u"a"_s, u"b"_s, u"c"_s };
    QTest::addRow("limit one") << QStringList { u"b"_s } << u"a"_s << 1 << QStringList { u"a"_s };
    // Ids are compared whole. A match by prefix would also take x31 for x3 and drop it.
    QTest::addRow("similar ids differ")
        << QStringList { u"x31"_s, u"x3"_s } << u"x3"_s << 5 << QStringList { u"x3"_s, u"x31"_s };
}

void TestPrefs::pushFrontRule()
{
    QFETCH(QStringList, list);
    QFETCH(QString, value);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QCOMPARE(pushFront(list, value, limit), expected);
}

void TestPrefs::recentListsStayWithinTheirLimits_data()
{
    QTest::addColumn<bool>("categories");
    QTest::addColumn<int>("limit");
    // The limits are rules of LibraryPrefs and are not passed to the push calls; these numbers
    // have to follow when they change there.
    QTest::addRow("channels") << false << 30;
    QTest::addRow("categories") << true << 6;
}

void TestPrefs::recentListsStayWithinTheirLimits()
{
    QFETCH(bool, categories);
    QFETCH(int, limit);

    LibraryPrefs prefs(openStore(), 12);
    // Both lambdas choose between channels and categories by the same flag, so one test body
    // serves both lists.
    const auto push = [&](const QString& id) {
        return categories ? prefs.pushRecentCategory(id) : prefs.pushRecentChannel(id);
    };
    const auto stored = [&] { return categories ? prefs.recentCategories() : prefs.recentChannels(); };

    // Five more than fit. With the limit 6 the ids m1 to m11 are pushed, and m1 to m5 must fall
    // off the end.
    for (int i = 1; i <= limit + 5; ++i)
        await(push(u"m%1"_s.arg(i)));
    QStringList expected;
    // Builds the survivors, newest first: m11 down to m6 for categories, m35 down to m6 for
    // channels.
    for (int i = limit + 5; i > 5; --i)
        expected.append(u"m%1"_s.arg(i));
    QCOMPARE(stored(), expected);

    // A known id moves to the front; nothing is doubled.
    await(push(u"m10"_s));
    // m10 is still in the list for both limits. For categories the result is m10, m11, m9, m8, m7,
    // m6.
    expected.removeOne(u"m10"_s);
    expected.prepend(u"m10"_s);
    QCOMPARE(stored(), expected);

    LibraryPrefs reopened(reopenFromDisk(), 12);
    QCOMPARE(categories ? reopened.recentCategories() : reopened.recentChannels(), expected);
}

void TestPrefs::pushWorksOnTheStoredList()
{
    const auto store = openStore();
    // Two objects for one playlist on one store. Each push has to start from the list in the
    // store; an object that kept a copy of its own would write back ids that the other had already
    // replaced.
    LibraryPrefs first(store, 5);
    LibraryPrefs second(store, 5); // as after the playlist was loaded again

    await(first.pushRecentChannel(u"m1"_s));
    await(second.pushRecentChannel(u"m2"_s));
    await(first.setRecentChannels({ u"m7"_s, u"m2"_s }));
    // Not waited for, like the callers that start a push and go on.
    auto a = second.pushRecentChannel(u"m8"_s);
    // Started without waiting for the push before it. It must already find m8 in the list, or one
    // of the two pushes would be lost.
    auto b = first.pushRecentChannel(u"m2"_s);
    await(std::move(a));
    await(std::move(b));
    // The list was set to m7, m2. Pushing m8 gives m8, m7, m2, and pushing m2 then moves it to the
    // front: m2, m8, m7.
    QCOMPARE(first.recentChannels(), QStringList({ u"m2"_s, u"m8"_s, u"m7"_s }));

    LibraryPrefs reopened(reopenFromDisk(), 5);
    QCOMPARE(reopened.recentChannels(), QStringList({ u"m2"_s, u"m8"_s, u"m7"_s }));
}

void TestPrefs::playlistsDoNotShareLists()
{
    const auto store = openStore();
    // 3 and 31 begin with the same digit, so a key that ran the id into the next part, or a search
    // by prefix, would mix the two playlists.
    LibraryPrefs three(store, 3);
    LibraryPrefs thirtyOne(store, 31);

    await(three.setFavorites({ u"m1"_s }));
    await(thirtyOne.setFavorites({ u"m2"_s, u"m3"_s }));
    await(three.setHiddenCategories({ u"Spor"_s }));
    await(three.pushRecentCategory(u"7"_s));

    QCOMPARE(three.favorites(), QStringList { u"m1"_s });
    QCOMPARE(thirtyOne.favorites(), QStringList({ u"m2"_s, u"m3"_s }));
    QVERIFY(thirtyOne.hiddenCategories().isEmpty());
    QVERIFY(thirtyOne.recentCategories().isEmpty());

    // Reads the keys without LibraryPrefs, which pins their names: renaming one would leave the
    // lists that users have already saved unread.
    QSettings file(m_alias, QSettings::IniFormat);
    QCOMPARE(file.value(u"pl.3.fav"_s).toStringList(), QStringList { u"m1"_s });
    QCOMPARE(file.value(u"pl.31.fav"_s).toStringList(), QStringList({ u"m2"_s, u"m3"_s }));
    QCOMPARE(file.value(u"pl.3.hidden"_s).toStringList(), QStringList { u"Spor"_s });
    QCOMPARE(file.value(u"pl.3.recentCats"_s).toStringList(), QStringList { u"7"_s });
}

void TestPrefs::showAdultIsOneSwitchForAllPlaylists()
{
    const auto store = openStore();
    LibraryPrefs a(store, 3);
    LibraryPrefs b(store, 31);
    // The spy sits on b while the change is made through a, so the signal has to travel by way of
    // the store they share.
    QSignalSpy bChanged(&b, &LibraryPrefs::showAdultChanged);
    QCOMPARE(b.showAdult(), false);

    await(a.setShowAdult(true));
    QCOMPARE(b.showAdult(), true);
    QCOMPARE(bChanged.size(), 1);
    // Playlist 99 was never written to and still reads true, so the switch is not kept per
    // playlist. The first store is still open here: an awaited write is already on disk.
    QCOMPARE(LibraryPrefs(reopenFromDisk(), 99).showAdult(), true);

    await(b.setShowAdult(false));
    QCOMPARE(a.showAdult(), false);
}

void TestPrefs::sharedStoreIsOneInstance()
{
    // load() takes no store, so all three objects must find the same one. The object for playlist
    // 31 exists before the change and still has to see it.
    const auto three = await(LibraryPrefs::load(3));
    const auto thirtyOne = await(LibraryPrefs::load(31));
    const auto app = await(AppPrefs::load());
    await(three->setShowAdult(true));
    await(app->setLiveSort(u"az"_s));

    QCOMPARE(thirtyOne->showAdult(), true);
    QCOMPARE(await(AppPrefs::load())->liveSort(), u"az"_s);
    // The file lies in the temporary configuration folder, which shows that the variable set in
    // initTestCase() took effect.
    QVERIFY(QFile::exists(m_configHome.filePath(u"Orvia/Orvia.conf"_s)));
}

void TestPrefs::listsRoundTripThroughTheFile_data()
{
    QTest::addColumn<QStringList>("list");

    QTest::addRow("empty") << QStringList();
    QTest::addRow("one element") << QStringList { u"m12"_s };
    // One empty text is a list of length 1 and must not come back as an empty list, though the two
    // look much alike in an INI file.
    QTest::addRow("one empty text") << QStringList { QString() };
    QTest::addRow("two empty texts") << QStringList { QString(), QString() };
    // QSettings separates list elements by commas, so this single element must not return as two.
    QTest::addRow("one element with a comma") << QStringList { u"Spor, Haber"_s };
    QTest::addRow("commas and quotes") << QStringList { u"a,b"_s, u"\"c\""_s, u"d, e"_s };
    QTest::addRow("unicode") << QStringList { u"Çocuk & Aile"_s, u"Belgesel 🎬"_s, u"ığüşöç"_s };
    // QSettings marks special values with a leading @, and "@Invalid()" is its own text for no
    // value. As user text it must come back letter for letter.
    QTest::addRow("looks like a type tag") << QStringList { u"@Invalid()"_s };
    // Spaces at the ends of an unquoted INI value are dropped on reading, so these have to be
    // protected when written.
    QTest::addRow("spaces kept") << QStringList { u" lead"_s, u"trail "_s };
    QTest::addRow("backslashes and line breaks") << QStringList { u"a\\b"_s, u"x\ny"_s };
}

void TestPrefs::listsRoundTripThroughTheFile()
{
    QFETCH(QStringList, list);
    {
        LibraryPrefs prefs(openStore(), 8);
        // Puts another list in the file first. Without it the "empty" row would pass even if
        // nothing were written, because a missing key reads as empty too.
        await(prefs.setFavorites({ u"before"_s }));
        await(prefs.setFavorites(list));
        QCOMPARE(prefs.favorites(), list);
    }
    QCOMPARE(LibraryPrefs(reopenFromDisk(), 8).favorites(), list);
}

void TestPrefs::writesReachTheDiskInOrder()
{
    {
        const auto store = openStore();
        std::vector<QCoro::Task<>> writes;
        // All 50 writes are started before the first is awaited, so they are queued together. Only
        // the last one, 49, may remain.
        for (int i = 0; i < 50; ++i)
            writes.push_back(store->setText(u"liveSort"_s, QString::number(i)));
        // A task can be moved but not copied, hence the loop by reference and the move into
        // await().
        for (auto& write : writes)
            await(std::move(write));
    }
    QCOMPARE(AppPrefs(reopenFromDisk()).liveSort(), u"49"_s);
}

void TestPrefs::pendingWritesSurviveTheStore()
{
    {
        LibraryPrefs prefs(openStore(), 4);
        // Ten ids stay below the channel limit of 30, so all of them must be there afterwards with
        // m9, the last pushed, in front.
        for (int i = 0; i < 10; ++i)
            (void)prefs.pushRecentChannel(u"m%1"_s.arg(i));
        (void)prefs.setShowAdult(true);
        // The tasks are dropped and the store goes away before they finish.
    }
    LibraryPrefs reopened(reopenFromDisk(), 4);
    // value(0) gives an empty text for an empty list, so lost writes show up as a failed
    // comparison and not as a crash.
    QCOMPARE(reopened.recentChannels().value(0), u"m9"_s);
    QCOMPARE(reopened.recentChannels().size(), 10);
    QCOMPARE(reopened.showAdult(), true);
}

namespace {

// A file where the folder should be: nothing can be written there (even as root).
QString blockedPath(const QTemporaryDir& dir)
{
    const QString blocker = dir.filePath(u"blocked"_s);
    QFile file(blocker);
    // QVERIFY leaves its function with a bare return, which does not fit one that returns a text;
    // qFatal ends the whole program.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot make the blocker file");
    return blocker;
}

void unblock(const QString& blocker)
{
    // The file has to go first, because a folder cannot be made under a name that is taken.
    // Afterwards the path given to the store can be written.
    if (!QFile::remove(blocker) || !QDir().mkpath(blocker))
        qFatal("cannot unblock %s", qPrintable(blocker));
}

} // namespace

// The per-playlist lists keep what the user made for this run; a later write
// carries it to the disk.
void TestPrefs::writeFailureReachesTheCaller()
{
    const QString blocker = blockedPath(*m_dir);
    // Opening does not fail although nothing can be written there; the error comes with the first
    // write.
    const auto store = await(PrefsStore::open(blocker + u"/prefs.ini"_s));
    LibraryPrefs lists(store, 4);
    AppPrefs prefs(store);

    const auto error = errorText<StorageError>([&] { await(lists.setFavorites({ u"x1"_s })); });
    QVERIFY(error);
    // The error has to name the key, so that a caller or a log can tell which setting was not
    // stored.
    QVERIFY2(error->contains(u"pl.4.fav"_s), qPrintable(*error));
    QCOMPARE(lists.favorites(), QStringList { u"x1"_s }); // memory keeps the new list

    unblock(blocker);
    // Another key, written through another class on the same store. The list that failed before
    // goes to disk along with it.
    await(prefs.setAudioLang(u"en"_s));

    // The link is made only now that the folder exists. m_alias is no use here, as it points to
    // another file.
    QVERIFY(QFile::link(blocker, blocker + u"-alias"_s));
    const auto reopened = await(PrefsStore::open(blocker + u"-alias/prefs.ini"_s));
    QCOMPARE(AppPrefs(reopened).audioLang(), u"en"_s);
    QCOMPARE(LibraryPrefs(reopened, 4).favorites(), QStringList { u"x1"_s });
}

void TestPrefs::failedGlobalWriteRollsBack_data()
{
    QTest::addColumn<QString>("setting");
    // "pin" and "pinRemoved" are not properties: one sets a new PIN over the old, the other
    // removes it.
    for (const char* setting : { "liveSort", "vodSort", "subtitleLang", "audioLang", "pin", "pinRemoved" })
        QTest::newRow(setting) << QString::fromLatin1(setting);
}

// A global setting is in force only once it is stored: after a failed write
// the earlier value is back, for this run and for the disk.
void TestPrefs::failedGlobalWriteRollsBack()
{
    QFETCH(QString, setting);

    const QString place = m_dir->filePath(u"place"_s);
    QVERIFY(QDir().mkpath(place));
    const QString path = place + u"/prefs.ini"_s;
    {
        // Gives vodSort and the PIN stored values that differ from the defaults. A roll-back must
        // then return to "added" and to the PIN, while the other settings return to their
        // defaults.
        AppPrefs earlier(await(PrefsStore::open(path)));
        await(earlier.setVodSort(u"added"_s));
        await(earlier.setPin(u"1111"_s));
    }
    const auto store = await(PrefsStore::open(path));
    AppPrefs prefs(store);
    const auto read = [&setting](const AppPrefs& p) {
        if (setting == u"liveSort")
            return p.liveSort();
        if (setting == u"vodSort")
            return p.vodSort();
        if (setting == u"subtitleLang")
            return p.subtitleLang();
        if (setting == u"audioLang")
            return p.audioLang();
        // Shows only whether there is a PIN, not which one, so both PIN rows read "pin" before the
        // failed write.
        return p.hasPin() ? u"pin"_s : u"none"_s;
    };
    const QString before = read(prefs);
    // Listens to the store and not to AppPrefs, because replacing one PIN by another moves no
    // property of AppPrefs.
    QSignalSpy changes(store.get(), &PrefsStore::changed);

    // A file where the folder was: nothing can be written (even as root).
    QVERIFY(QDir(place).removeRecursively());
    {
        QFile blocker(place);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // Each branch writes a value that differs from the one in force, so that there is a change to
    // take back.
    const auto error = errorText<StorageError>([&] {
        if (setting == u"liveSort")
            await(prefs.setLiveSort(u"az"_s));
        else if (setting == u"vodSort")
            await(prefs.setVodSort(u"az"_s));
        else if (setting == u"subtitleLang")
            await(prefs.setSubtitleLang(u"tr"_s));
        else if (setting == u"audioLang")
            await(prefs.setAudioLang(u"tr"_s));
        else if (setting == u"pin")
            await(prefs.setPin(u"2222"_s));
        else
            await(prefs.setPin(std::nullopt));
    });

    QVERIFY(error);
    QCOMPARE(read(prefs), before);
    // read() gives "pin" for 1111 as well as for 2222, so only a check of the new PIN shows that
    // it was rolled back.
    if (setting == u"pin")
        QVERIFY2(!await(prefs.checkPin(u"2222"_s)), "the new PIN is not in force");
    // Waits for the count to arrive, as the second signal need not have been delivered when the
    // error reaches the caller.
    QTRY_COMPARE(changes.size(), 2); // the change and its roll-back

    // Writable again: the next write of another key must not carry the failed value.
    QVERIFY(QFile::remove(place));
    QVERIFY(QDir().mkpath(place));
    // The write must go to a key other than the tested one; writing that key again would cover up
    // a failed value that was carried along.
    if (setting == u"subtitleLang")
        await(prefs.setAudioLang(u"en"_s));
    else
        await(prefs.setSubtitleLang(u"en"_s));
    QVERIFY(QFile::link(place, place + u"-alias"_s));
    AppPrefs reopened(await(PrefsStore::open(place + u"-alias/prefs.ini"_s)));
    // The old file was deleted with its folder, so the later write has to put the earlier values
    // back as well: for vodSort "added" is read here, not "default".
    QCOMPARE(read(reopened), before);
}

QTEST_GUILESS_MAIN(TestPrefs)
#include "test_prefs.moc"
