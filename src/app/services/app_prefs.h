#pragma once

#include "prefs_store.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace orvia {

// The settings that apply to the whole application: sort orders, preferred
// languages and the parental PIN (stored only as its hash). Values are read
// from the loaded preferences at once; setters store the text unchanged,
// without validating it, and complete when it is written. A write that fails
// raises StorageError and puts the earlier value back. UI thread only.
class AppPrefs : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString liveSort READ liveSort NOTIFY liveSortChanged FINAL)
    Q_PROPERTY(QString vodSort READ vodSort NOTIFY vodSortChanged FINAL)
    Q_PROPERTY(QString subtitleLang READ subtitleLang NOTIFY subtitleLangChanged FINAL)
    Q_PROPERTY(QString audioLang READ audioLang NOTIFY audioLangChanged FINAL)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY hasPinChanged FINAL)

public:
    // Over the shared preferences store, once it is loaded.
    static QCoro::Task<std::unique_ptr<AppPrefs>> load();
    explicit AppPrefs(std::shared_ptr<PrefsStore> store, QObject* parent = nullptr);

    QString liveSort() const;
    QString vodSort() const;
    QString subtitleLang() const;
    QString audioLang() const;
    bool hasPin() const;

    QCoro::Task<> setLiveSort(const QString& value);
    QCoro::Task<> setVodSort(const QString& value);
    QCoro::Task<> setSubtitleLang(const QString& value);
    QCoro::Task<> setAudioLang(const QString& value);

    // True exactly when a PIN is stored and it is this one.
    QCoro::Task<bool> checkPin(QString pin) const;
    // None removes the PIN.
    QCoro::Task<> setPin(const std::optional<QString>& pin);

    // Base64 of SHA-256 over the UTF-8 of the salt followed by the PIN.
    static QString hashPin(const QString& pin);

Q_SIGNALS:
    void liveSortChanged();
    void vodSortChanged();
    void subtitleLangChanged();
    void audioLangChanged();
    void hasPinChanged();

private:
    void storeChanged(const QString& key);
    // None removes the key.
    QCoro::Task<> storeOrRollBack(QString key, std::optional<QString> value);

    std::shared_ptr<PrefsStore> m_store;
    bool m_hasPin = false;
};

} // namespace orvia
