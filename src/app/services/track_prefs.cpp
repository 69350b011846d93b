/*
 * Translates the language settings into mpv properties and sets them on the player, subtitles
 * having an extra "off" choice.
 */
#include "services/track_prefs.h"

#include "services/mpv_player.h"

using namespace Qt::StringLiterals;

namespace orvia {

QString mpvLanguageList(const QString& setting)
{
    if (setting == u"tr")
        return u"tur,tr,tr-TR,turkish,Türkçe"_s;
    if (setting == u"en")
        return u"eng,en,en-US,en-GB,english"_s;
    return {};
}

void applyTrackPrefs(MpvPlayer& player, const QString& audioLanguage, const QString& subtitleLanguage)
{
    player.setProperty(u"alang"_s, mpvLanguageList(audioLanguage));
    if (subtitleLanguage == u"off") {
        player.setProperty(u"sid"_s, u"no"_s);
        return;
    }
    // Set explicitly because an earlier call may have left "no" here, which would keep subtitles
    // off despite a language list.
    player.setProperty(u"sid"_s, u"auto"_s);
    player.setProperty(u"slang"_s, mpvLanguageList(subtitleLanguage));
}

} // namespace orvia
