/*
 * Runs one playlist operation at a time as a detached coroutine. select() and remove() both pass
 * through start(), which raises m_busy and clears the previous error before run() begins; run()
 * awaits the AppState call, stores the outcome text, lowers m_busy and then signals success.
 */
#include "state/playlist_entry.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/models.h"
#include "services/detached.h"
#include "state/app_state.h"

#include <optional>

namespace orvia {

using namespace Qt::StringLiterals;

PlaylistEntry::PlaylistEntry(QObject* parent)
    : QObject(parent)
{
}

void PlaylistEntry::setState(AppState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void PlaylistEntry::setPlaylistId(qint64 id)
{
    if (m_playlistId == id)
        return;
    m_playlistId = id;
    Q_EMIT playlistIdChanged();
}

void PlaylistEntry::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void PlaylistEntry::setErrorText(const QString& text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void PlaylistEntry::select()
{
    start(Operation::select);
}

void PlaylistEntry::remove()
{
    start(Operation::remove);
}

void PlaylistEntry::start(Operation operation)
{
    if (m_busy)
        return;
    setBusy(true);
    setErrorText({});
    startDetached(this, run(operation), lcPlaylist,
        operation == Operation::select ? u"Playlist selection"_s : u"Playlist removal"_s);
}

QCoro::Task<> PlaylistEntry::run(Operation operation)
{
    // Guards for the suspension below: this object or the state may be destroyed meanwhile, so
    // members are touched again only after self is checked.
    const QPointer<PlaylistEntry> self(this);
    const QPointer<AppState> state = m_state;
    const QString fallback
        = operation == Operation::select ? u"Liste yüklenemedi"_s : u"Playlist silinemedi"_s;
    // Looked up before the first co_await, so a later setPlaylistId() cannot redirect the
    // operation; no state or an unknown id ends in the fallback text.
    const std::optional<PlaylistSource> source = state ? state->playlist(m_playlistId) : std::nullopt;
    QString failure;
    try {
        if (!source)
            failure = fallback;
        else if (operation == Operation::select)
            co_await state->selectPlaylist(*source);
        else
            co_await state->deletePlaylist(*source);
    } catch (...) {
        failure = friendlyError(std::current_exception(), fallback);
    }
    if (!self)
        co_return;
    setErrorText(failure);
    // Lowered before the signals below, so a handler can start the next operation at once.
    setBusy(false);
    if (!failure.isEmpty())
        co_return;
    if (operation == Operation::select)
        Q_EMIT selected();
    else
        Q_EMIT removed();
}

} // namespace orvia
