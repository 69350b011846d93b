#include "prefs_store.h"

#include "key_value.h"

#include "core/logging.h"
#include <QCoreApplication>
#include <QCoroFuture>
#include <QPromise>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError:
        return u"no error"_s;
    case QSettings::AccessError:
        return u"the file cannot be written"_s;
    case QSettings::FormatError:
        return u"the file is damaged"_s;
    }
    return u"unknown error"_s;
}

} // namespace

// Owns the QSettings; every call runs on the store's worker thread.
class PrefsWorker : public QObject {
public:
    explicit PrefsWorker(QString path)
        : m_path(std::move(path))
    {
    }

    QHash<QString, QVariant> open()
    {
        m_settings = makeSettings();
        m_failed = m_settings->status() != QSettings::NoError;
        if (m_failed)
            qCWarning(lcPrefs).noquote() << "preferences read:" << statusText(m_settings->status());
        QHash<QString, QVariant> values;
        const QStringList keys = m_settings->allKeys();
        for (const QString& key : keys)
            values.insert(key, m_settings->value(key));
        return values;
    }

    QSettings::Status apply(const QString& key, const std::optional<QVariant>& value)
    {
        if (m_failed) {
            // A QSettings keeps reporting its first error for good. A fresh one
            // on the same file, made while the old one is alive, shares its
            // unwritten changes and writes them along with this one.
            auto fresh = makeSettings();
            m_settings = std::move(fresh);
        }
        if (value)
            m_settings->setValue(key, *value);
        else
            m_settings->remove(key);
        m_settings->sync();
        const QSettings::Status status = m_settings->status();
        m_failed = status != QSettings::NoError;
        return status;
    }

private:
    std::unique_ptr<QSettings> makeSettings() const
    {
        if (!m_path.isEmpty())
            return std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        auto settings = std::make_unique<QSettings>(
            QSettings::NativeFormat, QSettings::UserScope, u"Orvia"_s, u"Orvia"_s);
        // Only this application's own values; not the system-wide ones on macOS.
        settings->setFallbacksEnabled(false);
        return settings;
    }

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    bool m_failed = false;
};

namespace {

std::shared_ptr<PrefsStore>& sharedInstance()
{
    static std::shared_ptr<PrefsStore> instance;
    return instance;
}

// The shared store goes with the application object, before static destruction.
void releaseShared()
{
    sharedInstance().reset();
}

// The same value in the form a reader gets back, so that a rewrite of an equal
// value is not reported as a change.
bool sameValue(const QVariant& stored, const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return stored.toStringList() == value.toStringList() && stored.isValid();
    if (value.typeId() == QMetaType::Bool)
        return stored.isValid() && stored.toBool() == value.toBool();
    return stored.typeId() == value.typeId() && stored == value;
}

} // namespace

PrefsStore::PrefsStore(Location location)
{
    setObjectName(u"PrefsStore"_s);
    m_thread.setObjectName(u"orvia-prefs"_s);
    m_worker = new PrefsWorker(std::move(location.path));
    m_worker->moveToThread(&m_thread);
    m_thread.start();

    auto promise = std::make_shared<QPromise<QHash<QString, QVariant>>>();
    m_loading = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, promise] {
            promise->addResult(worker->open());
            promise->finish();
        },
        Qt::QueuedConnection);
}

PrefsStore::~PrefsStore()
{
    // Queued after every pending write, so they all reach the disk first.
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker] {
            delete worker;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread.wait();
}

QCoro::Task<std::shared_ptr<PrefsStore>> PrefsStore::shared()
{
    std::shared_ptr<PrefsStore>& instance = sharedInstance();
    if (!instance) {
        instance.reset(new PrefsStore(Location {}));
        qAddPostRoutine(&releaseShared);
    }
    return loaded(instance);
}

QCoro::Task<std::shared_ptr<PrefsStore>> PrefsStore::open(QString iniPath)
{
    return loaded(std::shared_ptr<PrefsStore>(new PrefsStore(Location { std::move(iniPath) })));
}

QCoro::Task<std::shared_ptr<PrefsStore>> PrefsStore::loaded(std::shared_ptr<PrefsStore> store)
{
    if (!store->m_loaded) {
        QHash<QString, QVariant> values = co_await store->m_loading;
        if (!store->m_loaded) {
            store->m_values = std::move(values);
            store->m_loaded = true;
        }
    }
    co_return store;
}

std::optional<QString> PrefsStore::text(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it->toString();
}

QString PrefsStore::text(const QString& key, const QString& fallback) const
{
    return text(key).value_or(fallback);
}

bool PrefsStore::flag(const QString& key, bool fallback) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? fallback : it->toBool();
}

QStringList PrefsStore::list(const QString& key) const
{
    // An INI file gives a one-element list back as a plain text, and an empty
    // list as an invalid value: toStringList() reads all of them right.
    return m_values.value(key).toStringList();
}

QCoro::Task<> PrefsStore::setText(const QString& key, const QString& value)
{
    return store(key, QVariant(value));
}

QCoro::Task<> PrefsStore::setFlag(const QString& key, bool value)
{
    return store(key, QVariant(value));
}

QCoro::Task<> PrefsStore::setList(const QString& key, const QStringList& value)
{
    return store(key, QVariant(value));
}

QCoro::Task<> PrefsStore::remove(const QString& key)
{
    return store(key, std::nullopt);
}

QCoro::Task<> PrefsStore::store(QString key, std::optional<QVariant> value)
{
    const auto it = m_values.constFind(key);
    const bool present = it != m_values.constEnd();
    const bool changedValue = value ? !(present && sameValue(*it, *value)) : present;
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);

    auto promise = std::make_shared<QPromise<QSettings::Status>>();
    QFuture<QSettings::Status> written = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, promise, key, value] {
            promise->addResult(worker->apply(key, value));
            promise->finish();
        },
        Qt::QueuedConnection);

    if (changedValue)
        Q_EMIT changed(key);

    // Nothing below touches the store: the write may outlive it.
    const QSettings::Status status = co_await written;
    if (status != QSettings::NoError) {
        const QString text = u"preferences write of \"%1\" failed: %2"_s.arg(key, statusText(status));
        qCWarning(lcPrefs).noquote() << text;
        throw StorageError(text);
    }
}

} // namespace orvia
