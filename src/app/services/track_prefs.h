#pragma once

#include <QString>

namespace orvia {

class MpvPlayer;

// The libmpv language list for a language setting ("tr", "en"); empty for
// "auto" and anything else.
QString mpvLanguageList(const QString& setting);

// Applies the preferred audio and subtitle languages to player, for the
// stream opened next. Called on the GUI thread right before open(): the
// writes are queued to the core ahead of the loadfile, which libmpv handles
// in order. A failing write is logged by the player and otherwise ignored.
void applyTrackPrefs(MpvPlayer& player, const QString& audioLanguage, const QString& subtitleLanguage);

} // namespace orvia
