// The real keychain backend against a Secret Service started for the test by
// tests/keychain/run_with_keyring.sh. Started any other way, the program runs
// itself again through that script, so it never writes into the desktop's own
// keyring. Values written here are read back by a new process of this
// program, started with "--child".

#include "services/keychain_kv.h"
#include "services/storage.h"
#include "storage_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace orvia;
using namespace Qt::StringLiterals;
using storage_test::await;
using storage_test::errorText;

namespace {

// A secret as the Secret Service passes it: (session, parameters, value, content type).
struct ServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Members go out in the order session, parameters, value, contentType, which gives the D-Bus
// signature (oayays). The member types matter as much as the order: QByteArray becomes ay and
// QString becomes s, so changing one changes the signature.
QDBusArgument& operator<<(QDBusArgument& argument, const ServiceSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// Must read the members in the same order as operator<< writes them.
const QDBusArgument& operator>>(const QDBusArgument& argument, ServiceSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

// Has to stand at global scope because it specializes a Qt template, hence the break in the
// unnamed namespace. QVariant::fromValue(secret) in unlockKeyring() relies on it.
Q_DECLARE_METATYPE(ServiceSecret)

namespace {

const QString SecretsName = u"org.freedesktop.secrets"_s;
const QString SecretsPath = u"/org/freedesktop/secrets"_s;
const QString ServiceInterface = u"org.freedesktop.Secret.Service"_s;
// Applies to each child run separately, so a test that starts two children may wait twice this
// long.
constexpr int ChildLimitMs = 30000;

// What a child reports: values only as their digest, so no value is printed.
QString digest(const QString& value)
{
    return QString::fromLatin1(QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Used by the child to report and by the tests to build the expected line, so equal lines mean
// equal UTF-8 bytes.
QString valueLine(const QString& value)
{
    return u"value "_s + digest(value);
}

// A StorageError is a result to report, not a failed run: it is printed as a line and the exit
// code stays 0. Only a malformed command returns 2, which child() turns into "exit 2".
int runChild(const QStringList& args)
{
    const auto report = [](const QString& line) {
        std::fputs(line.toUtf8().append('\n').constData(), stdout);
        std::fflush(stdout);
        return 0;
    };
    try {
        const auto keychain = KeychainKeyValue::shared();
        if (args.size() == 2 && args[0] == u"read"_s) {
            // An entry holding an empty string still prints "value " and a digest; "absent" is
            // kept for a disengaged optional.
            const auto value = await(keychain->read(args[1]));
            return report(value ? valueLine(*value) : u"absent"_s);
        }
        if (args.size() == 3 && args[0] == u"write"_s) {
            await(keychain->write(args[1], args[2]));
            return report(u"written"_s);
        }
        if (args.size() == 1 && args[0] == u"hardware-id"_s)
            return report(u"id "_s + await(SecureStore().hardwareId()));
    } catch (const StorageError& error) {
        return report(u"error "_s + error.text());
    }
    std::fputs("usage: --child read KEY | write KEY VALUE | hardware-id\n", stderr);
    return 2;
}

// Runs this program with "--child" and the arguments; gives the line it printed.
QString child(const QStringList& args,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Warnings on stderr go straight to the test's own stderr, so stdout carries only the reported
    // line.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList { u"--child"_s } + args);
    // Also false when the program could not be started, so that case gives "timeout" as well.
    if (!process.waitForFinished(ChildLimitMs)) {
        process.kill();
        // Waits for the killed process to end, so the QProcess is not destroyed while it still
        // runs.
        process.waitForFinished();
        return u"timeout"_s;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return u"exit %1"_s.arg(process.exitCode());
    // Trimming drops the newline added by report(). It cannot hide whitespace differences in a
    // value, because values arrive as hex digests.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QDBusMessage callSecrets(
    const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(SecretsName, path, interface, method);
    message.setArguments(arguments);
    // Blocks for up to 10 seconds. A timeout or a refusal comes back as an error message rather
    // than an exception, so callers check type().
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
}

QString defaultCollection()
{
    const QDBusMessage reply = callSecrets(SecretsPath, ServiceInterface, u"ReadAlias"_s, { u"default"_s });
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    return qdbus_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
}

} // namespace

// Qt Test runs the slots in declaration order, all against the same keyring, so entries written by
// one test are still there for the next.
class TestKeychain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void valueSurvivesIntoANewProcess_data();
    void valueSurvivesIntoANewProcess();
    void writeReplacesTheValue();
    void missingEntryIsAbsent();
    void hardwareIdSurvivesARestart();
    void unreachableBusIsAnError();
    void missingSecretServiceIsAnError();
    void lockedKeyringIsAnError();

private:
    bool lockKeyring();
    bool unlockKeyring();
    QProcessEnvironment environmentWithBus(const QString& address) const;

    // Initialized when main() constructs the test object, thus after QCoreApplication exists and
    // never in a child.
    const std::shared_ptr<KeychainKeyValue> m_keychain = KeychainKeyValue::shared();
    QString m_workDir;
};

void TestKeychain::initTestCase()
{
    m_workDir = qEnvironmentVariable("ORVIA_TEST_KEYRING_DIR");
    QVERIFY(!m_workDir.isEmpty());
    // Without this registration QtDBus cannot marshal a ServiceSecret, and the call in
    // unlockKeyring() would fail.
    qDBusRegisterMetaType<ServiceSecret>();
    QVERIFY2(!defaultCollection().isEmpty(), "the test keyring has no default collection");
}

void TestKeychain::valueSurvivesIntoANewProcess_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::addRow("token") << u"test.token"_s << u"eyJhbGciOiJIUzI1NiJ9.e30.abc-_"_s;
    // The emoji lies outside the Basic Multilingual Plane: two UTF-16 units in the QString, four
    // bytes in UTF-8.
    QTest::addRow("unicode and quotes") << u"test.unicode"_s << u"şifre \"ÜĞİ\" 🎬 \\ ;,"_s;
    QTest::addRow("playlist cache") << u"test.playlists"_s
                                    << QString::fromUtf8(SecureStore::encodePlaylists(
                                           { PlaylistSource { 7, u"Ev"_s, SourceType::xtream, u"http://h"_s,
                                               u"ali"_s, u"p\"ss\nwörd"_s, std::nullopt } }));
    QTest::addRow("long") << u"test.long"_s << QString(8192, u'x');
    // A null QString equals an empty one, so either may come back, but std::nullopt would fail the
    // comparison.
    QTest::addRow("empty") << u"test.empty"_s << QString();
}

void TestKeychain::valueSurvivesIntoANewProcess()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    await(m_keychain->write(key, value));
    QCOMPARE(await(m_keychain->read(key)), std::optional<QString>(value));
    QCOMPARE(child({ u"read"_s, key }), valueLine(value));
}

void TestKeychain::writeReplacesTheValue()
{
    const QString key = u"test.replaced"_s;
    await(m_keychain->write(key, u"first"_s));
    // The second write comes from another process, so the next read fails if m_keychain answers
    // with a remembered "first".
    QCOMPARE(child({ u"write"_s, key, u"second"_s }), u"written"_s);
    QCOMPARE(await(m_keychain->read(key)), std::optional<QString>(u"second"_s));
    QCOMPARE(child({ u"read"_s, key }), valueLine(u"second"_s));
}

void TestKeychain::missingEntryIsAbsent()
{
    // No test may write this key; lockedKeyringIsAnError() relies on its absence too.
    QCOMPARE(await(m_keychain->read(u"test.never-written"_s)), std::nullopt);
    QCOMPARE(child({ u"read"_s, u"test.never-written"_s }), u"absent"_s);
}

void TestKeychain::hardwareIdSurvivesARestart()
{
    const QString id = await(SecureStore().hardwareId());
    QCOMPARE(id.size(), 36);
    // Each child builds its own SecureStore in a new process, so a matching id cannot come from
    // this process's memory. The second run shows that the first one left the id unchanged.
    QCOMPARE(child({ u"hardware-id"_s }), u"id "_s + id);
    QCOMPARE(child({ u"hardware-id"_s }), u"id "_s + id);
}

void TestKeychain::unreachableBusIsAnError()
{
    // Only the children get this address; this process stays on the working bus.
    const auto environment = environmentWithBus(u"unix:path=%1/no-such-bus"_s.arg(m_workDir));

    const QString read = child({ u"read"_s, u"test.token"_s }, environment);
    // "absent", "timeout" and "exit N" all fail here; the message must also name the key.
    QVERIFY2(read.startsWith(u"error "_s) && read.contains(u"test.token"_s), qPrintable(read));

    const QString written = child({ u"write"_s, u"test.token"_s, u"value-s3cret"_s }, environment);
    QVERIFY2(written.startsWith(u"error "_s), qPrintable(written));
    // Looking for a fragment also catches a message that quotes only part of the value.
    QVERIFY2(!written.contains(u"s3cret"_s), qPrintable(written));
}

void TestKeychain::missingSecretServiceIsAnError()
{
    // A working session bus on which no keyring daemon runs (and none is started).
    QProcess bus;
    // With --nofork the daemon stays this QProcess's direct child, so kill() reaches it.
    // --print-address=1 writes the bus address to stdout, where readLine() picks it up.
    bus.start(u"dbus-daemon"_s,
        { u"--nofork"_s, u"--print-address=1"_s, u"--config-file=%1/bus.conf"_s.arg(m_workDir) });
    QVERIFY(bus.waitForStarted());
    QVERIFY(bus.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QVERIFY2(address.startsWith(u"unix:"_s), qPrintable(address));
    const auto environment = environmentWithBus(address);

    // Unlike in unreachableBusIsAnError(), connecting works here; what is missing is an owner for
    // the Secret Service name.
    const QString read = child({ u"read"_s, u"test.token"_s }, environment);
    QVERIFY2(read.startsWith(u"error "_s) && read.contains(u"test.token"_s), qPrintable(read));
    const QString written = child({ u"write"_s, u"test.token"_s, u"value-s3cret"_s }, environment);
    QVERIFY2(written.startsWith(u"error "_s), qPrintable(written));
    QVERIFY2(!written.contains(u"s3cret"_s), qPrintable(written));

    // The bus has to outlive both children. If a check above returns early, the QProcess
    // destructor kills it instead.
    bus.kill();
    bus.waitForFinished();
}

// Should stay the last slot: a failed check returns before unlockKeyring() and leaves the keyring
// locked for whatever runs next.
void TestKeychain::lockedKeyringIsAnError()
{
    const QString key = u"test.locked"_s;
    await(m_keychain->write(key, u"kept"_s));
    QVERIFY(lockKeyring());

    // Not "absent": that would make the boot register a new device.
    const auto readError = errorText<StorageError>([&] { await(m_keychain->read(key)); });
    QVERIFY(readError);
    QVERIFY2(readError->contains(key), qPrintable(*readError));
    // The key that reads as std::nullopt in missingEntryIsAbsent() must give an error while the
    // keyring is locked.
    QVERIFY(errorText<StorageError>([&] { await(m_keychain->read(u"test.never-written"_s)); }));
    // The lock is held by the service, so a new process meets it as well.
    QVERIFY(child({ u"read"_s, key }).startsWith(u"error "_s));

    const auto writeError = errorText<StorageError>([&] { await(m_keychain->write(key, u"new-s3cret"_s)); });
    QVERIFY(writeError);
    QVERIFY2(!writeError->contains(u"s3cret"_s), qPrintable(*writeError));

    QVERIFY(unlockKeyring());
    // Shows that the rejected write neither changed the entry nor took effect after unlocking.
    QCOMPARE(await(m_keychain->read(key)), std::optional<QString>(u"kept"_s));
}

bool TestKeychain::lockKeyring()
{
    const QDBusMessage reply = callSecrets(SecretsPath, ServiceInterface, u"Lock"_s,
        { QVariant::fromValue(QList<QDBusObjectPath> { QDBusObjectPath(defaultCollection()) }) });
    if (reply.type() != QDBusMessage::ReplyMessage)
        qWarning().noquote() << "lock:" << reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Opens a "plain" session, puts the password into a secret tied to that session, then passes it
// along with the collection's path.
bool TestKeychain::unlockKeyring()
{
    // gnome-keyring's own call for unlocking with the password, without a prompt.
    const QDBusMessage session = callSecrets(SecretsPath, ServiceInterface, u"OpenSession"_s,
        { u"plain"_s, QVariant::fromValue(QDBusVariant(QString())) });
    if (session.type() != QDBusMessage::ReplyMessage)
        return false;
    ServiceSecret secret;
    // OpenSession returns the algorithm's output first and the session path second, hence index 1.
    secret.session = qdbus_cast<QDBusObjectPath>(session.arguments().value(1));
    // A plain session carries the password as unencrypted bytes, so parameters stays empty.
    secret.value = qEnvironmentVariable("ORVIA_TEST_KEYRING_PASSWORD").toUtf8();
    secret.contentType = u"text/plain"_s;
    const QDBusMessage reply = callSecrets(SecretsPath,
        u"org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"_s, u"UnlockWithMasterPassword"_s,
        { QVariant::fromValue(QDBusObjectPath(defaultCollection())), QVariant::fromValue(secret) });
    if (reply.type() != QDBusMessage::ReplyMessage)
        qWarning().noquote() << "unlock:" << reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}

QProcessEnvironment TestKeychain::environmentWithBus(const QString& address) const
{
    // Starts from a full copy because the child needs ORVIA_TEST_KEYRING_DIR; without it, main()
    // would go to the runner script instead of runChild().
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
    return environment;
}

// Replaces this process by the runner script with this program and its arguments.
int runUnderKeyring(char** argv)
{
    // The script takes the argv[0] place and the whole old argv follows, program path included:
    // "test -v2" becomes { runner, "test", "-v2", nullptr }.
    std::vector<char*> args { const_cast<char*>(ORVIA_KEYRING_RUNNER) };
    for (char** arg = argv; *arg; ++arg)
        args.push_back(*arg);
    args.push_back(nullptr);
    ::execv(ORVIA_KEYRING_RUNNER, args.data());
    // Reached only if execv failed, since on success it does not return.
    std::perror("cannot start " ORVIA_KEYRING_RUNNER);
    return 1;
}

int main(int argc, char** argv)
{
    // The script must set this variable, or the program would start the script again without end.
    if (qEnvironmentVariableIsEmpty("ORVIA_TEST_KEYRING_DIR"))
        return runUnderKeyring(argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Decided before Qt Test sees the arguments. For "test --child read KEY", mid(2) leaves {
    // "read", "KEY" }.
    if (args.size() >= 2 && args.at(1) == u"--child"_s)
        return runChild(args.mid(2));
    TestKeychain test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_keychain.moc"
