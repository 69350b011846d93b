/*
 * Drives SecureStore over KeyValue backends built in the test and compares both sides of it: what
 * its getters return and the raw text left under each key. The backends derived here cover what a
 * plain in-memory table cannot show: the order of writes, failures on either side, and a write
 * that finishes late. The store's calls are coroutines, and await runs them to their end or lets
 * their exception out, where errorText picks it up by type. Cases that need a restart build a
 * second store over the same backend. Each case makes its own backend, so none depends on another
 * having run.
 */
#include "services/key_value.h"
#include "services/storage.h"
#include "storage_support.h"

#include <QCoroTimer>
#include <QTest>
#include <QUuid>

using namespace orvia;
using namespace Qt::StringLiterals;
using storage_test::await;
using storage_test::errorText;

namespace {

// Records the order of writes.
class RecordingKeyValue : public MemoryKeyValue {
public:
    // The key is noted before it is moved into the base call, since its content cannot be relied
    // on afterwards.
    QCoro::Task<> write(QString key, QString value) override
    {
        writes.append(key);
        co_await MemoryKeyValue::write(std::move(key), std::move(value));
    }
    // Keys in call order, repeats included; the values are not kept.
    QStringList writes;
};

// Reads find nothing unless readsFail; every write fails when writesFail.
class FailingKeyValue : public KeyValue {
public:
    // The flags are independent: (false, true) looks like an empty table that cannot be written,
    // (true, true) like a backend that is gone altogether.
    FailingKeyValue(bool readsFail, bool writesFail)
        : m_readsFail(readsFail)
        , m_writesFail(writesFail)
    {
    }

    // A throw in a coroutine body does not leave the call; it is kept in the task and comes out
    // where the task is awaited.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (m_readsFail)
            throw StorageError(u"read of \"%1\" failed: backend gone"_s.arg(key));
        co_return std::nullopt;
    }
    // The value has no name here and stays out of the error text; the key is in it, which is what
    // the tests look for.
    QCoro::Task<> write(QString key, QString) override
    {
        if (m_writesFail)
            throw StorageError(u"write of \"%1\" failed: backend gone"_s.arg(key));
        // This co_return also makes the function a coroutine. Without it the throw above would
        // leave the call itself and not travel through the task.
        co_return;
    }

private:
    bool m_readsFail;
    bool m_writesFail;
};

// Completes writes only after a pause, into a table the test owns.
class SlowKeyValue : public KeyValue {
public:
    // The sink is borrowed, so it has to outlive the backend and any write still waiting in it.
    explicit SlowKeyValue(QHash<QString, QString>* sink)
        : m_sink(sink)
    {
    }
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString key, QString value) override
    {
        // The timer, key and value live in the coroutine frame, so they survive the pause. The
        // timer fires only while an event loop runs.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        co_await timer;
        // Reads a member after the pause, so this backend must still be alive 20 ms after the
        // call, even when the store that started the write is gone.
        m_sink->insert(key, value);
    }

private:
    QHash<QString, QString>* m_sink;
};

// Optional fields left out stay nullopt, which differs from an empty text; the round trip test
// depends on that difference.
PlaylistSource playlist(qint64 id, QString name, SourceType type, QString url,
    std::optional<QString> username = std::nullopt, std::optional<QString> password = std::nullopt,
    std::optional<QString> epgUrl = std::nullopt)
{
    PlaylistSource source;
    source.id = id;
    source.name = std::move(name);
    source.type = type;
    source.url = std::move(url);
    source.username = std::move(username);
    source.password = std::move(password);
    source.epgUrl = std::move(epgUrl);
    return source;
}

// Chooses which getter and setter pair a data row exercises.
enum class TextOp { deviceCode, deviceKey, apiToken, lastChannel };

} // namespace

// Has to stand outside any namespace, hence after the anonymous one; it lets TextOp pass through
// the test's data table.
Q_DECLARE_METATYPE(TextOp)

class TestSecureStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hardwareIdIsCreatedOnceAndKept();
    void hardwareIdKeepsAStoredValue();
    void hardwareIdIsNotInventedWhenItCannotBeStored();
    void textValuesUseTheirOwnKeys_data();
    void textValuesUseTheirOwnKeys();
    void setDeviceWritesCodeThenKey();
    void activePlaylistId_data();
    void activePlaylistId();
    void activePlaylistIdIsWrittenAsDecimal();
    void playlistsRoundTrip();
    void playlistCacheKeepsKeyOrder();
    void emptyPlaylistListIsStoredAsEmptyArray();
    void neverCachedPlaylistsAreEmpty();
    void damagedPlaylistCacheIsAFormatError_data();
    void damagedPlaylistCacheIsAFormatError();
    void backendErrorsReachTheCaller_data();
    void backendErrorsReachTheCaller();
    void writeLeftRunningOutlivesTheStore();
};

void TestSecureStore::hardwareIdIsCreatedOnceAndKept()
{
    auto backend = std::make_shared<MemoryKeyValue>();
    const QString first = await(SecureStore(backend).hardwareId());

    // 32 hexadecimal digits and 4 hyphens make 36 characters, so braces around the text would
    // already fail here.
    QCOMPARE(first.size(), 36);
    const QUuid uuid(first);
    QVERIFY(!uuid.isNull());
    QCOMPARE(uuid.version(), QUuid::Random);
    QCOMPARE(uuid.variant(), QUuid::DCE);
    // Formatting the parsed value again must give the same text, which also fixes the lower-case
    // spelling.
    QCOMPARE(uuid.toString(QUuid::WithoutBraces), first);
    QCOMPARE(backend->values().value(u"hw_id"_s), first);

    // Later calls, and a new store over the same backend (a restart), give the same text.
    QCOMPARE(await(SecureStore(backend).hardwareId()), first);
    SecureStore again(backend);
    QCOMPARE(await(again.hardwareId()), first);
    // One entry after several calls: asking for the identifier leaves nothing else behind in the
    // backend.
    QCOMPARE(backend->values().size(), 1);

    // Another device gets another identifier.
    QVERIFY(await(SecureStore(std::make_shared<MemoryKeyValue>()).hardwareId()) != first);
}

// The stored text is no UUID and still comes back as it is: an existing identifier is neither
// checked for its form nor replaced.
void TestSecureStore::hardwareIdKeepsAStoredValue()
{
    auto backend = std::make_shared<MemoryKeyValue>();
    backend->setValue(u"hw_id"_s, u"legacy-id"_s);
    QCOMPARE(await(SecureStore(backend).hardwareId()), u"legacy-id"_s);
}

void TestSecureStore::hardwareIdIsNotInventedWhenItCannotBeStored()
{
    // An identifier that was not stored would change on every start.
    const SecureStore store(std::make_shared<FailingKeyValue>(false, true));
    // The read reports nothing stored, so the store has to make an identifier and write it; the
    // failed write must surface and no identifier be returned.
    const auto error = errorText<StorageError>([&] { await(store.hardwareId()); });
    QVERIFY(error);
    QVERIFY(error->contains(u"hw_id"_s));
}

void TestSecureStore::textValuesUseTheirOwnKeys_data()
{
    QTest::addColumn<TextOp>("op");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::addRow("device code") << TextOp::deviceCode << u"device_code"_s << u"AB12CD"_s;
    QTest::addRow("device key") << TextOp::deviceKey << u"device_key"_s << u"k-\"quoted\"-ü"_s;
    QTest::addRow("api token") << TextOp::apiToken << u"api_token"_s << u"eyJhbGciOi.J9x_y-z"_s;
    QTest::addRow("last channel") << TextOp::lastChannel << u"last_channel"_s << u"x4051"_s;
    // An empty text that was stored must come back as an optional holding an empty text, not as
    // nullopt, which means never stored.
    QTest::addRow("empty token") << TextOp::apiToken << u"api_token"_s << QString();
}

void TestSecureStore::textValuesUseTheirOwnKeys()
{
    QFETCH(TextOp, op);
    QFETCH(QString, key);
    QFETCH(QString, value);

    auto backend = std::make_shared<MemoryKeyValue>();
    const SecureStore store(backend);
    // Runs the getter that matches the row. The return after the switch is there for the compiler;
    // the four cases cover the whole enum.
    const auto get = [&]() -> std::optional<QString> {
        switch (op) {
        case TextOp::deviceCode:
            return await(store.deviceCode());
        case TextOp::deviceKey:
            return await(store.deviceKey());
        case TextOp::apiToken:
            return await(store.apiToken());
        case TextOp::lastChannel:
            return await(store.lastChannelId());
        }
        return std::nullopt;
    };

    // Nothing was written yet: a missing key is an ordinary answer and not an error.
    QCOMPARE(get(), std::nullopt);

    switch (op) {
    case TextOp::deviceCode:
        // setDevice writes two values at once. The other half gets a different text, so swapped
        // arguments would put "other" under the key being checked.
        await(store.setDevice(value, u"other"_s));
        break;
    case TextOp::deviceKey:
        await(store.setDevice(u"other"_s, value));
        break;
    case TextOp::apiToken:
        await(store.setApiToken(value));
        break;
    case TextOp::lastChannel:
        await(store.setLastChannelId(value));
        break;
    }

    // The raw text must equal the value, so quotes and non-ASCII letters are stored without any
    // encoding around them.
    QCOMPARE(backend->values().value(key), value);
    QCOMPARE(get(), std::optional<QString>(value));
}

void TestSecureStore::setDeviceWritesCodeThenKey()
{
    auto backend = std::make_shared<RecordingKeyValue>();
    await(SecureStore(backend).setDevice(u"CODE"_s, u"KEY"_s));
    // Comparing the whole list checks the order and also that no third write takes place.
    QCOMPARE(backend->writes, QStringList({ u"device_code"_s, u"device_key"_s }));
}

// An empty "stored" means the key is left out of the backend. An empty "expected" means the text
// does not count as an identifier, which is not reported as an error.
void TestSecureStore::activePlaylistId_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<qint64>>("expected");

    QTest::addRow("absent") << std::optional<QString>() << std::optional<qint64>();
    QTest::addRow("decimal") << std::optional(u"12"_s) << std::optional<qint64>(12);
    // Zero is a valid identifier and must not be mistaken for "none".
    QTest::addRow("zero") << std::optional(u"0"_s) << std::optional<qint64>(0);
    // This is 2^53 + 1, the first whole number a double cannot hold; parsing by way of a double
    // would give 9007199254740992.
    QTest::addRow("large") << std::optional(u"9007199254740993"_s) << std::optional<qint64>(9007199254740993);
    QTest::addRow("word") << std::optional(u"abc"_s) << std::optional<qint64>();
    QTest::addRow("empty") << std::optional(QString()) << std::optional<qint64>();
    QTest::addRow("trailing letters") << std::optional(u"12abc"_s) << std::optional<qint64>();
    QTest::addRow("fraction") << std::optional(u"1.5"_s) << std::optional<qint64>();
    // Only base 10 is accepted; a parser that detects the base would read this as 31.
    QTest::addRow("hexadecimal") << std::optional(u"0x1f"_s) << std::optional<qint64>();
    // Twenty digits exceed the qint64 maximum of 9223372036854775807; the result is no identifier,
    // not a clamped one.
    QTest::addRow("too large") << std::optional(u"99999999999999999999"_s) << std::optional<qint64>();
}

void TestSecureStore::activePlaylistId()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<qint64>, expected);

    auto backend = std::make_shared<MemoryKeyValue>();
    if (stored)
        backend->setValue(u"active_playlist"_s, *stored);
    QCOMPARE(await(SecureStore(backend).activePlaylistId()), expected);
}

void TestSecureStore::activePlaylistIdIsWrittenAsDecimal()
{
    auto backend = std::make_shared<MemoryKeyValue>();
    const SecureStore store(backend);
    await(store.setActivePlaylistId(31));
    QCOMPARE(backend->values().value(u"active_playlist"_s), u"31"_s);
    QCOMPARE(await(store.activePlaylistId()), std::optional<qint64>(31));
}

void TestSecureStore::playlistsRoundTrip()
{
    // The ids 31, 3, 12 are out of order, so a store that sorts would fail. The first entry
    // carries quotes, a backslash and a newline; the third has an empty user name and password
    // beside a nullopt epgUrl, and both kinds must survive.
    const QList<PlaylistSource> list = {
        playlist(31, u"Ev – Türkçe \"HD\""_s, SourceType::xtream, u"http://h.example:8080"_s, u"ali"_s,
            u"p\\a\"ss,wörd\n"_s, u"http://epg.example/x.xml"_s),
        playlist(3, u"Liste"_s, SourceType::m3u, u"https://l.example/get.php?a=1&b=2"_s),
        playlist(12, QString(), SourceType::xtream, u"h"_s, QString(), QString(), std::nullopt),
    };
    auto backend = std::make_shared<MemoryKeyValue>();
    const SecureStore store(backend);
    await(store.cachePlaylists(list));
    QCOMPARE(await(store.cachedPlaylists()), list);
}

void TestSecureStore::playlistCacheKeepsKeyOrder()
{
    auto backend = std::make_shared<MemoryKeyValue>();
    await(SecureStore(backend).cachePlaylists({
        playlist(7, u"Ev"_s, SourceType::xtream, u"http://h"_s, u"u"_s, u"p\"q"_s),
        playlist(8, u"Şube"_s, SourceType::m3u, u"http://m"_s),
    }));
    // The two raw literals join into one text. The comparison is exact: keys stand in this fixed
    // order, where QJsonObject would sort them and begin with "epg_url", and absent optionals are
    // written as null.
    const QString expected
        = uR"([{"id":7,"name":"Ev","type":"xtream","url":"http://h","username":"u","password":"p\"q","epg_url":null},)"
          uR"({"id":8,"name":"Şube","type":"m3u","url":"http://m","username":null,"password":null,"epg_url":null}])"_s;
    QCOMPARE(backend->values().value(u"playlists"_s), expected);
}

void TestSecureStore::emptyPlaylistListIsStoredAsEmptyArray()
{
    auto backend = std::make_shared<MemoryKeyValue>();
    const SecureStore store(backend);
    await(store.cachePlaylists({ playlist(1, u"a"_s, SourceType::m3u, u"u"_s) }));
    // Caching an empty list replaces the earlier entry; skipping the write would bring the old
    // playlist back at the next read.
    await(store.cachePlaylists({}));
    QCOMPARE(backend->values().value(u"playlists"_s), u"[]"_s);
    QVERIFY(await(store.cachedPlaylists()).isEmpty());
}

// A missing key means an empty list, whereas an empty text under the key is a format error, as the
// "empty text" row below shows.
void TestSecureStore::neverCachedPlaylistsAreEmpty()
{
    QVERIFY(await(SecureStore(std::make_shared<MemoryKeyValue>()).cachedPlaylists()).isEmpty());
}

void TestSecureStore::damagedPlaylistCacheIsAFormatError_data()
{
    QTest::addColumn<QString>("stored");

    // Cut off before the closing brackets, with the password already in the text, as a parser's
    // message might quote it.
    QTest::addRow("not json") << uR"([{"id":1,"name":"a","url":"u","password":"s3cret")"_s;
    QTest::addRow("empty text") << QString();
    QTest::addRow("object") << uR"({"id":1,"name":"a","url":"u","password":"s3cret"})"_s;
    QTest::addRow("null") << u"null"_s;
    QTest::addRow("number element") << u"[1]"_s;
    QTest::addRow("text element") << uR"(["s3cret"])"_s;
    // One bad element spoils the whole list; the valid entry before it is not returned on its own.
    QTest::addRow("null element") << uR"([{"id":1,"name":"a","url":"u"},null])"_s;
    QTest::addRow("id as text") << uR"([{"id":"1","name":"a","url":"u","password":"s3cret"}])"_s;
    QTest::addRow("fractional id") << uR"([{"id":1.5,"name":"a","url":"u"}])"_s;
    QTest::addRow("name missing") << uR"([{"id":1,"url":"u","password":"s3cret"}])"_s;
    // A password of the wrong type is an error and is not read as an absent one.
    QTest::addRow("password a number") << uR"([{"id":1,"name":"a","url":"u","password":5}])"_s;
}

void TestSecureStore::damagedPlaylistCacheIsAFormatError()
{
    QFETCH(QString, stored);
    auto backend = std::make_shared<MemoryKeyValue>();
    backend->setValue(u"playlists"_s, stored);

    const auto error = errorText<FormatError>([&] { await(SecureStore(backend).cachedPlaylists()); });
    QVERIFY(error);
    // The cache holds passwords: the error tells where, not what.
    QVERIFY2(!error->contains(u"s3cret"_s), qPrintable(*error));
}

// The numbers are the case labels of the switch in backendErrorsReachTheCaller(), so the two must
// be changed together.
void TestSecureStore::backendErrorsReachTheCaller_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("key");

    QTest::addRow("hardwareId") << 0 << u"hw_id"_s;
    QTest::addRow("deviceCode") << 1 << u"device_code"_s;
    QTest::addRow("deviceKey") << 2 << u"device_key"_s;
    // The code is written first and fails, so the error names device_code and device_key is never
    // reached.
    QTest::addRow("setDevice") << 3 << u"device_code"_s;
    QTest::addRow("apiToken") << 4 << u"api_token"_s;
    QTest::addRow("setApiToken") << 5 << u"api_token"_s;
    QTest::addRow("cachePlaylists") << 6 << u"playlists"_s;
    QTest::addRow("cachedPlaylists") << 7 << u"playlists"_s;
    QTest::addRow("activePlaylistId") << 8 << u"active_playlist"_s;
    QTest::addRow("setActivePlaylistId") << 9 << u"active_playlist"_s;
    QTest::addRow("lastChannelId") << 10 << u"last_channel"_s;
    QTest::addRow("setLastChannelId") << 11 << u"last_channel"_s;
}

void TestSecureStore::backendErrorsReachTheCaller()
{
    QFETCH(int, op);
    QFETCH(QString, key);

    // Both sides fail, so getters stop at their read and setters at their write.
    const SecureStore store(std::make_shared<FailingKeyValue>(true, true));
    const auto run = [&] {
        switch (op) {
        case 0:
            await(store.hardwareId());
            break;
        case 1:
            await(store.deviceCode());
            break;
        case 2:
            await(store.deviceKey());
            break;
        case 3:
            await(store.setDevice(u"c"_s, u"k"_s));
            break;
        case 4:
            await(store.apiToken());
            break;
        case 5:
            await(store.setApiToken(u"t"_s));
            break;
        case 6:
            await(store.cachePlaylists({ playlist(1, u"a"_s, SourceType::m3u, u"u"_s) }));
            break;
        case 7:
            await(store.cachedPlaylists());
            break;
        case 8:
            await(store.activePlaylistId());
            break;
        case 9:
            await(store.setActivePlaylistId(4));
            break;
        case 10:
            await(store.lastChannelId());
            break;
        case 11:
            await(store.setLastChannelId(u"m1"_s));
            break;
        }
    };
    const auto error = errorText<StorageError>(run);
    QVERIFY(error);
    // The backend puts the key into its message; finding it here shows that the text reached the
    // caller.
    QVERIFY2(error->contains(key), qPrintable(*error));
}

void TestSecureStore::writeLeftRunningOutlivesTheStore()
{
    // Declared before the task, so it is destroyed after it and the late write still has its
    // table.
    QHash<QString, QString> written;
    // The lambda is no coroutine: it hands out the running task, and the store, with the test's
    // only handle on the backend, is gone when it returns. The task itself has to keep what it
    // needs.
    QCoro::Task<> pending = [&] {
        const SecureStore store(std::make_shared<SlowKeyValue>(&written));
        return store.setLastChannelId(u"x99"_s);
    }();
    // No event loop has run since the timer was started, so the write cannot have finished yet.
    QVERIFY(written.isEmpty());
    await(std::move(pending));
    QCOMPARE(written.value(u"last_channel"_s), u"x99"_s);
}

// No window is needed, but the timer in SlowKeyValue needs the event loop of a core application.
QTEST_GUILESS_MAIN(TestSecureStore)
#include "test_secure_store.moc"
