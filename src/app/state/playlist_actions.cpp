#include "state/playlist_actions.h"

#include "core/config.h"
#include "state/app_state.h"
#include "state/connection_test.h"
#include "state/qml_callback.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QUrl>
#include <QUrlQuery>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> optionalText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

SourceType typeFrom(const QString& type)
{
    return type == "xtream"_L1 ? SourceType::xtream : SourceType::m3u;
}

QVariant nullable(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

// done(fallback) from the event loop, as if the operation had failed there.
void reportLater(QObject* owner, QJSValue done, QString text)
{
    QMetaObject::invokeMethod(
        owner,
        [done = std::move(done), text = std::move(text)]() mutable {
            if (done.isCallable())
                done.call({ QJSValue(text) });
        },
        Qt::QueuedConnection);
}

} // namespace

PlaylistActions::PlaylistActions(AppState* state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
}

PlaylistActions* PlaylistActions::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    return new PlaylistActions(AppState::create(qmlEngine, jsEngine));
}

std::optional<PlaylistSource> PlaylistActions::find(qint64 id) const
{
    if (!m_state)
        return std::nullopt;
    for (const PlaylistSource& source : m_state->playlists())
        if (source.id == id)
            return source;
    return std::nullopt;
}

void PlaylistActions::add(const QString& name, const QVariant& password, const QString& type,
    const QString& url, const QVariant& username, const QJSValue& done)
{
    const QString fallback = u"Playlist eklenemedi"_s;
    if (!m_state)
        return reportLater(this, done, fallback);
    startForQml(this,
        m_state->addPlaylist(name, optionalText(password), typeFrom(type), url, optionalText(username)), done,
        fallback);
}

void PlaylistActions::update(qint64 id, const QString& name, const QVariant& password, const QString& type,
    const QString& url, const QVariant& username, const QJSValue& done)
{
    const QString fallback = u"Playlist kaydedilemedi"_s;
    const std::optional<PlaylistSource> source = find(id);
    if (!source)
        return reportLater(this, done, fallback);
    startForQml(this,
        m_state->updatePlaylist(
            *source, name, optionalText(password), typeFrom(type), url, optionalText(username)),
        done, fallback);
}

void PlaylistActions::remove(qint64 id, const QJSValue& done)
{
    const QString fallback = u"Playlist silinemedi"_s;
    const std::optional<PlaylistSource> source = find(id);
    if (!source)
        return reportLater(this, done, fallback);
    startForQml(this, m_state->deletePlaylist(*source), done, fallback);
}

void PlaylistActions::select(qint64 id, const QJSValue& done)
{
    const std::optional<PlaylistSource> source = find(id);
    if (!source)
        return reportLater(this, done, u"Liste yüklenemedi"_s);
    startForQml(this, m_state->selectPlaylist(*source), done, u"Liste yüklenemedi"_s);
}

void PlaylistActions::testConnection(const QJSValue& done)
{
    if (!m_state)
        return;
    startForQml(
        this,
        [](QPointer<AppState> state) -> QCoro::Task<QVariantMap> {
            ConnectionResult result;
            if (state) {
                QCoro::Task<ConnectionResult> test = state->testConnection();
                result = co_await std::move(test);
            }
            co_return QVariantMap { { u"ok"_s, result.ok },
                { u"ms"_s, result.ms ? QVariant(*result.ms) : QVariant::fromValue(nullptr) },
                { u"message"_s, nullable(result.message) } };
        }(m_state),
        done, u"Sağlayıcıya ulaşılamadı"_s);
}

QVariantMap PlaylistActions::playlist(qint64 id) const
{
    const std::optional<PlaylistSource> source = find(id);
    if (!source)
        return {};
    return { { u"id"_s, source->id }, { u"name"_s, source->name },
        { u"type"_s, sourceTypeName(source->type) }, { u"url"_s, source->url },
        { u"username"_s, source->username.value_or(QString()) },
        { u"password"_s, source->password.value_or(QString()) } };
}

QString PlaylistActions::normalizedAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith("http://"_L1) || trimmed.startsWith("https://"_L1))
        return trimmed;
    return u"http://"_s + trimmed;
}

QString PlaylistActions::hostOf(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

QString PlaylistActions::webPanelAddress(const QString& deviceCode)
{
    const QString code = deviceCode.isEmpty() ? u"—"_s : deviceCode;
    return AppConfig::baseUrl() + u"/aktivasyon?code="_s + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

QString PlaylistActions::shortAddress(const QString& address)
{
    QString text = address;
    if (text.startsWith("https://"_L1))
        text.remove(0, 8);
    else if (text.startsWith("http://"_L1))
        text.remove(0, 7);
    const qsizetype query = text.indexOf(u'?');
    return query < 0 ? text : text.left(query);
}

QVariantMap PlaylistActions::connectionSummary(const QVariantMap& result, const QDateTime& at)
{
    ConnectionResult value;
    value.ok = result.value(u"ok"_s).toBool();
    const QVariant ms = result.value(u"ms"_s);
    if (ms.isValid() && !ms.isNull())
        value.ms = ms.toLongLong();
    value.message = optionalText(result.value(u"message"_s));
    const ConnectionSummary summary = summarizeConnection(value, at.toMSecsSinceEpoch());
    const QString tone = summary.tone == ConnectionSummary::Tone::reachable ? u"reachable"_s
        : summary.tone == ConnectionSummary::Tone::slow                     ? u"slow"_s
                                                                            : u"failed"_s;
    return { { u"text"_s, summary.text }, { u"tone"_s, tone } };
}

void PlaylistActions::copyText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace orvia
