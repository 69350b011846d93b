/*
 * Holds the fields of the playlist form, checks them and sends them to AppState. setState() and
 * setPlaylistId() fill the fields through loadPlaylist(); submit() turns on the error texts,
 * freezes the input in an Entry and hands it to the detached send(), which writes the outcome
 * back. m_busy spans that whole run and blocks a second submit, while m_validated decides whether
 * blank required fields report errors.
 */
#include "state/playlist_form.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/models.h"
#include "services/detached.h"
#include "state/app_state.h"
#include "state/playlist_actions.h"

#include <optional>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

const QString requiredText = u"Zorunlu alan"_s;
const QString defaultName = u"Listem"_s;

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// What one submit sends, fixed when it starts.
struct PlaylistForm::Entry {
    qint64 id = 0;
    QString name;
    SourceType type = SourceType::xtream;
    QString url;
    // Both stay nullopt for M3U and are set for Xtream.
    std::optional<QString> username;
    std::optional<QString> password;
};

PlaylistForm::PlaylistForm(QObject* parent)
    : QObject(parent)
{
}

void PlaylistForm::setState(AppState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
    // State and id may be set in either order; both setters try to load, and the one that comes
    // second finds the playlist.
    loadPlaylist();
}

void PlaylistForm::setPlaylistId(qint64 id)
{
    if (m_playlistId == id)
        return;
    m_playlistId = id;
    // Done before the signal, so a handler of playlistIdChanged already sees the fields of the new
    // playlist.
    loadPlaylist();
    Q_EMIT playlistIdChanged();
}

// Fills the fields from the playlist being changed, when the state knows it.
void PlaylistForm::loadPlaylist()
{
    // Id 0, a missing state or an unknown id leaves the fields as they are.
    const std::optional<PlaylistSource> source
        = m_playlistId != 0 ? (m_state ? m_state->playlist(m_playlistId) : std::nullopt) : std::nullopt;
    if (!source)
        return;
    if (m_originalName != source->name) {
        m_originalName = source->name;
        Q_EMIT originalNameChanged();
    }
    setKind(source->type == SourceType::m3u ? Kind::M3u : Kind::Xtream);
    setName(source->name);
    setAddress(source->url);
    setUsername(source->username.value_or(QString()));
    setPassword(source->password.value_or(QString()));
}

void PlaylistForm::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    // User name and password are required for Xtream only, so a new kind can change their errors.
    Q_EMIT fieldErrorsChanged();
}

void PlaylistForm::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void PlaylistForm::setAddress(const QString& address)
{
    if (m_address == address)
        return;
    m_address = address;
    Q_EMIT addressChanged();
    Q_EMIT fieldErrorsChanged();
}

void PlaylistForm::setUsername(const QString& username)
{
    if (m_username == username)
        return;
    m_username = username;
    Q_EMIT usernameChanged();
    Q_EMIT fieldErrorsChanged();
}

void PlaylistForm::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
    Q_EMIT fieldErrorsChanged();
}

QString PlaylistForm::requiredError(const QString& text, bool required) const
{
    return m_validated && required && blank(text) ? requiredText : QString();
}

QString PlaylistForm::addressError() const
{
    return requiredError(m_address, true);
}

QString PlaylistForm::usernameError() const
{
    return requiredError(m_username, xtream());
}

QString PlaylistForm::passwordError() const
{
    return requiredError(m_password, xtream());
}

void PlaylistForm::setValidated(bool validated)
{
    if (m_validated == validated)
        return;
    m_validated = validated;
    Q_EMIT fieldErrorsChanged();
}

void PlaylistForm::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void PlaylistForm::setErrorText(const QString& text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

bool PlaylistForm::complete() const
{
    // Matches the three error getters: M3U with an address passes with blank credentials, Xtream
    // needs all three.
    return !blank(m_address) && (!xtream() || (!blank(m_username) && !blank(m_password)));
}

PlaylistForm::Entry PlaylistForm::entry() const
{
    const QString typedName = m_name.trimmed();
    Entry entry;
    entry.id = m_playlistId;
    // " Ev " is sent as "Ev"; a blank name becomes m_originalName when editing and defaultName
    // when adding.
    entry.name = !typedName.isEmpty() ? typedName : editing() ? m_originalName : defaultName;
    entry.type = xtream() ? SourceType::xtream : SourceType::m3u;
    entry.url = PlaylistActions::normalizedAddress(m_address);
    if (xtream()) {
        entry.username = m_username.trimmed();
        // Not trimmed, unlike the user name: spaces at either end are sent as part of the
        // password.
        entry.password = m_password;
    }
    return entry;
}

void PlaylistForm::clearFields()
{
    setName({});
    setAddress({});
    setUsername({});
    setPassword({});
    // Without this the fields just emptied would show the required text at once.
    setValidated(false);
}

void PlaylistForm::submit()
{
    if (m_busy)
        return;
    // Must come before the check: the errors have to show when complete() stops the submit here.
    setValidated(true);
    if (!complete())
        return;
    setBusy(true);
    setErrorText({});
    // entry() is evaluated here, so typing during the run does not change what is sent.
    startDetached(this, send(entry()), lcPlaylist, u"Playlist form"_s);
}

QCoro::Task<> PlaylistForm::send(Entry entry)
{
    const QPointer<PlaylistForm> self(this);
    const QPointer<AppState> state = m_state;
    const bool adding = entry.id == 0;
    const QString fallback = adding ? u"Playlist eklenemedi"_s : u"Playlist kaydedilemedi"_s;
    const std::optional<PlaylistSource> source
        = adding ? std::nullopt : (state ? state->playlist(entry.id) : std::nullopt);
    QString failure;
    try {
        if (!state || (!adding && !source))
            failure = fallback;
        else if (adding)
            co_await state->addPlaylist(entry.name, entry.password, entry.type, entry.url, entry.username);
        else
            co_await state->updatePlaylist(
                *source, entry.name, entry.password, entry.type, entry.url, entry.username);
    } catch (...) {
        failure = friendlyError(std::current_exception(), fallback);
    }
    if (!self)
        co_return;
    // Also clears when only the catalogue load failed: the playlist is stored by then, and
    // submitting the same fields again would send another add.
    if (failure.isEmpty() && adding)
        clearFields();
    const QString loadError = state ? state->catalogError() : QString();
    // A load error turns a stored result into a failure text. For an edit it counts only when the
    // edited playlist is the active one; entry.id is nonzero there, so a 0 from activeIdOrZero()
    // cannot match.
    if (failure.isEmpty() && !loadError.isEmpty()) {
        if (adding)
            failure = u"Playlist kaydedildi ancak yüklenemedi: "_s + loadError
                + u"\nBilgileri kontrol edip listeden tekrar seçebilir veya silebilirsin."_s;
        else if (state->activeIdOrZero() == entry.id)
            failure = u"Kaydedildi ancak liste yüklenemedi: "_s + loadError;
    }
    setErrorText(failure);
    setBusy(false);
    if (failure.isEmpty())
        Q_EMIT submitted();
}

} // namespace orvia
