#include "keychain_kv.h"

#include "core/logging.h"
#include "services/delete_later.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#if defined(Q_OS_LINUX)
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#endif

// On macOS, QtKeychain 0.13 offers no accessibility or synchronisation options:
// it adds generic-password items with SecItemAdd and no kSecAttrAccessible or
// kSecAttrSynchronizable, so items get the system defaults — readable only
// while the Mac is unlocked, and never synchronised. "This device only"
// cannot be asked for through QtKeychain.

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

template <class Job> using JobPtr = std::unique_ptr<Job, DeleteLater>;

template <class Job> JobPtr<Job> makeJob(const QString& key)
{
    JobPtr<Job> job(new Job(KeychainKeyValue::serviceName()));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and completes when it has finished. The wait is connected
// before start(), because a job can finish inside start().
QCoro::Task<> run(QKeychain::Job* job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

StorageError failure(const char* operation, const QString& key, const QString& reason)
{
    const QString text = u"keychain %1 of \"%2\" failed: %3"_s.arg(QLatin1String(operation), key, reason);
    qCWarning(lcKeychain).noquote() << text;
    return StorageError(text);
}

#if defined(Q_OS_LINUX)

constexpr int ProbeTimeoutMs = 5000;

QCoro::Task<QDBusMessage> callBus(QDBusConnection bus, QDBusMessage message)
{
    message.setAutoStartService(false);
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, ProbeTimeoutMs));
    auto finished = qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_await std::move(finished);
    co_return watcher.reply();
}

// libsecret reports "not found" when the item lies in a locked collection and
// the unlock prompt could not be shown or was dismissed. Items are written to
// the default collection, so an absent answer is trusted only while that one is
// unlocked. When the service cannot be asked (another backend), the answer of
// the backend stands.
QCoro::Task<bool> defaultCollectionLocked()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    const QString service = u"org.freedesktop.secrets"_s;
    QDBusMessage alias = QDBusMessage::createMethodCall(
        service, u"/org/freedesktop/secrets"_s, u"org.freedesktop.Secret.Service"_s, u"ReadAlias"_s);
    alias << u"default"_s;
    const QDBusMessage aliasReply = co_await callBus(bus, alias);
    if (aliasReply.type() != QDBusMessage::ReplyMessage || aliasReply.arguments().isEmpty())
        co_return false;
    const QString collection = qdbus_cast<QDBusObjectPath>(aliasReply.arguments().constFirst()).path();
    if (collection.isEmpty() || collection == u"/"_s)
        co_return false;

    QDBusMessage get
        = QDBusMessage::createMethodCall(service, collection, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.freedesktop.Secret.Collection"_s << u"Locked"_s;
    const QDBusMessage getReply = co_await callBus(bus, get);
    if (getReply.type() != QDBusMessage::ReplyMessage || getReply.arguments().isEmpty())
        co_return false;
    co_return qdbus_cast<QDBusVariant>(getReply.arguments().constFirst()).variant().toBool();
}

#endif

} // namespace

QString KeychainKeyValue::serviceName()
{
    return u"com.orvia.orvia"_s;
}

std::shared_ptr<KeychainKeyValue> KeychainKeyValue::shared()
{
    static const auto instance = std::make_shared<KeychainKeyValue>();
    return instance;
}

QCoro::Task<std::optional<QString>> KeychainKeyValue::read(QString key)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound:
#if defined(Q_OS_LINUX)
        if (co_await defaultCollectionLocked())
            throw failure("read", key, u"the keyring is locked"_s);
#endif
        co_return std::nullopt;
    default:
        throw failure("read", key, job->errorString());
    }
}

QCoro::Task<> KeychainKeyValue::write(QString key, QString value)
{
    const auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw failure("write", key, job->errorString());
}

} // namespace orvia
