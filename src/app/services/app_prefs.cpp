/*
 * Reads and writes a fixed set of settings as text in a shared preferences store. Getters ask the
 * store each time, and every setter goes through one coroutine that undoes a failed write. Change
 * signals do not come from the setters: the store reports a changed key and storeChanged turns it
 * into the matching signal, so changes made elsewhere through the same store are announced too.
 */
#include "app_prefs.h"

#include "core/config.h"
#include "core/logging.h"
#include "services/detached.h"
#include "services/key_value.h"

#include <QCryptographicHash>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

// Key names and defaults of the application-wide settings.
struct Setting {
    QLatin1StringView key;
    QLatin1StringView fallback;
};
constexpr Setting LiveSort { "liveSort"_L1, "default"_L1 };
constexpr Setting VodSort { "vodSort"_L1, "default"_L1 };
constexpr Setting SubtitleLang { "subtitleLang"_L1, "auto"_L1 };
constexpr Setting AudioLang { "audioLang"_L1, "auto"_L1 };
constexpr QLatin1StringView ParentalPinKey = "parentalPin"_L1;

QString read(const PrefsStore& store, const Setting& setting)
{
    return store.text(setting.key, setting.fallback);
}

} // namespace

QCoro::Task<std::unique_ptr<AppPrefs>> AppPrefs::load()
{
    auto store = co_await PrefsStore::shared();
    co_return std::make_unique<AppPrefs>(std::move(store));
}

// Since `store` is moved from, the PIN flag is read through m_store, which relies on m_store being
// declared before m_hasPin.
AppPrefs::AppPrefs(std::shared_ptr<PrefsStore> store, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_hasPin(m_store->contains(ParentalPinKey))
{
    connect(m_store.get(), &PrefsStore::changed, this, &AppPrefs::storeChanged);
}

QString AppPrefs::liveSort() const
{
    return read(*m_store, LiveSort);
}
QString AppPrefs::vodSort() const
{
    return read(*m_store, VodSort);
}
QString AppPrefs::subtitleLang() const
{
    return read(*m_store, SubtitleLang);
}
QString AppPrefs::audioLang() const
{
    return read(*m_store, AudioLang);
}
bool AppPrefs::hasPin() const
{
    return m_store->contains(ParentalPinKey);
}

// Not a coroutine itself: key and value are copied into storeOrRollBack's parameters, so the
// caller's string need not outlive this call.
QCoro::Task<> AppPrefs::setLiveSort(const QString& value)
{
    return storeOrRollBack(LiveSort.key, value);
}
QCoro::Task<> AppPrefs::setVodSort(const QString& value)
{
    return storeOrRollBack(VodSort.key, value);
}
QCoro::Task<> AppPrefs::setSubtitleLang(const QString& value)
{
    return storeOrRollBack(SubtitleLang.key, value);
}
QCoro::Task<> AppPrefs::setAudioLang(const QString& value)
{
    return storeOrRollBack(AudioLang.key, value);
}

// Hashes the candidate and compares it with the stored text. Without a stored PIN the answer is
// false, even for an empty candidate.
QCoro::Task<bool> AppPrefs::checkPin(QString pin) const
{
    const std::optional<QString> stored = m_store->text(ParentalPinKey);
    const bool matches = stored && *stored == hashPin(pin);
    co_return matches;
}

QCoro::Task<> AppPrefs::setPin(const std::optional<QString>& pin)
{
    return storeOrRollBack(ParentalPinKey, pin ? std::optional<QString>(hashPin(*pin)) : std::nullopt);
}

// The store changes its memory at once and keeps a value whose write failed
// (a later write carries it to the disk). These settings must not be in
// force unless they are stored: after a failed write the earlier value comes
// back, in memory and as the value the next write carries, unless another
// write has changed the key meanwhile.
QCoro::Task<> AppPrefs::storeOrRollBack(QString key, std::optional<QString> value)
{
    // A local share keeps the store alive across the wait. Nothing below uses a member, so this
    // object may be destroyed meanwhile.
    const std::shared_ptr<PrefsStore> store = m_store;
    // Must be read before the write, which replaces the value in memory at once.
    const std::optional<QString> earlier = store->text(key);
    try {
        if (value)
            co_await store->setText(key, *value);
        else
            co_await store->remove(key);
    } catch (const StorageError&) {
        // If A was being replaced by B and the key now holds C, a newer write owns it and C stays.
        // Only a key that still holds B goes back to A.
        if (store->text(key) != value)
            throw;
        // A handler cannot co_await, so the restoring write runs detached and the caller gets the
        // original error without waiting for it. An earlier value of none means the key was
        // absent, so it is removed again.
        QCoro::Task<> rollBack = earlier ? store->setText(key, *earlier) : store->remove(key);
        startDetached(store.get(), std::move(rollBack), lcPrefs, u"preference roll-back write"_s);
        throw;
    }
}

QString AppPrefs::hashPin(const QString& pin)
{
    const QByteArray salted = QByteArray(AppConfig::PinHashSalt) + pin.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Sha256).toBase64());
}

void AppPrefs::storeChanged(const QString& key)
{
    if (key == LiveSort.key)
        Q_EMIT liveSortChanged();
    else if (key == VodSort.key)
        Q_EMIT vodSortChanged();
    else if (key == SubtitleLang.key)
        Q_EMIT subtitleLangChanged();
    else if (key == AudioLang.key)
        Q_EMIT audioLangChanged();
    else if (key == ParentalPinKey && hasPin() != m_hasPin) {
        // Replacing one PIN by another changes the key but not this flag, so no signal is sent.
        // The flag is updated before the signal so that a nested change compares with the current
        // state.
        m_hasPin = hasPin();
        Q_EMIT hasPinChanged();
    }
}

} // namespace orvia
