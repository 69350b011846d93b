#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <memory>
#include <optional>

namespace orvia {

class PrefsWorker;

// The plain preferences: texts, booleans and lists of texts under text keys, in
// one QSettings. Opening reads every value into memory on a worker thread; from
// then on reads are answered from memory at once. A write changes the memory at
// once and reaches the disk on the worker thread, writes in the order they were
// made; its task completes when the value is on disk and fails with
// StorageError when it could not be written (the memory keeps the new value).
//
// Lists of texts round-trip exactly, also empty and one-element lists.
// Use from the UI thread only.
class PrefsStore : public QObject {
    Q_OBJECT

public:
    ~PrefsStore() override;

    // The process-wide store in the platform's usual place, opened on first use.
    static QCoro::Task<std::shared_ptr<PrefsStore>> shared();
    // A store of its own over an INI file (tests, tools).
    static QCoro::Task<std::shared_ptr<PrefsStore>> open(QString iniPath);

    bool contains(const QString& key) const { return m_values.contains(key); }
    std::optional<QString> text(const QString& key) const;
    QString text(const QString& key, const QString& fallback) const;
    bool flag(const QString& key, bool fallback) const;
    // Empty when absent.
    QStringList list(const QString& key) const;

    QCoro::Task<> setText(const QString& key, const QString& value);
    QCoro::Task<> setFlag(const QString& key, bool value);
    QCoro::Task<> setList(const QString& key, const QStringList& value);
    QCoro::Task<> remove(const QString& key);

Q_SIGNALS:
    // The value under key changed in memory (not emitted for a write of the same value).
    void changed(const QString& key);

private:
    struct Location {
        QString path; // empty: the platform's usual place
    };
    explicit PrefsStore(Location location);
    static QCoro::Task<std::shared_ptr<PrefsStore>> loaded(std::shared_ptr<PrefsStore> store);
    QCoro::Task<> store(QString key, std::optional<QVariant> value);

    QThread m_thread;
    PrefsWorker* m_worker = nullptr; // lives in m_thread
    QFuture<QHash<QString, QVariant>> m_loading;
    bool m_loaded = false;
    QHash<QString, QVariant> m_values;
};

} // namespace orvia
