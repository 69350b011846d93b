/*
 * Checks two pure functions with data tables: one turns a key and its auto-repeat flag into a
 * player action, the other turns a track's id, language and title into the text shown for it. Each
 * _data method fills the rows, and Qt Test runs the method of the same name once per row. Nothing
 * is shared between rows, so they can be added or reordered freely.
 */
#include "core/player_keys.h"
#include "core/track_label.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace orvia;

// Needed so that the enum can travel through QVariant, which addColumn and QFETCH use. It has to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(orvia::PlayerKeyAction)

// The full-screen player's key table and the tracks sheet's names of tracks.
class TestPlayerRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyAction_data();
    void keyAction();
    void trackLabel_data();
    void trackLabel();
};

void TestPlayerRules::keyAction_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<PlayerKeyAction>("expected");

    using A = PlayerKeyAction;
    QTest::addRow("Escape down closes") << int(Qt::Key_Escape) << false << A::Close;
    QTest::addRow("Escape repeat passes on") << int(Qt::Key_Escape) << true << A::None;
    QTest::addRow("up zaps back") << int(Qt::Key_Up) << false << A::Previous;
    QTest::addRow("up repeat zaps back") << int(Qt::Key_Up) << true << A::Previous;
    // The channel keys run against the arrows: Channel Down goes back like the up arrow, and
    // Channel Up goes on like the down arrow. These four keys also act on repeats, so holding one
    // keeps zapping, whereas a repeat of the other keys tested gives None.
    QTest::addRow("channel down zaps back") << int(Qt::Key_ChannelDown) << false << A::Previous;
    QTest::addRow("channel down repeat zaps back") << int(Qt::Key_ChannelDown) << true << A::Previous;
    QTest::addRow("down zaps on") << int(Qt::Key_Down) << false << A::Next;
    QTest::addRow("down repeat zaps on") << int(Qt::Key_Down) << true << A::Next;
    QTest::addRow("channel up zaps on") << int(Qt::Key_ChannelUp) << false << A::Next;
    QTest::addRow("channel up repeat zaps on") << int(Qt::Key_ChannelUp) << true << A::Next;
    QTest::addRow("Enter activates") << int(Qt::Key_Return) << false << A::Activate;
    QTest::addRow("keypad Enter activates") << int(Qt::Key_Enter) << false << A::Activate;
    QTest::addRow("Select activates") << int(Qt::Key_Select) << false << A::Activate;
    QTest::addRow("Enter repeat passes on") << int(Qt::Key_Return) << true << A::None;
    QTest::addRow("Select repeat passes on") << int(Qt::Key_Select) << true << A::None;
    QTest::addRow("context menu opens tracks") << int(Qt::Key_Menu) << false << A::Tracks;
    QTest::addRow("Info opens tracks") << int(Qt::Key_Info) << false << A::Tracks;
    QTest::addRow("Info repeat passes on") << int(Qt::Key_Info) << true << A::None;
    QTest::addRow("left reveals") << int(Qt::Key_Left) << false << A::Reveal;
    QTest::addRow("right reveals") << int(Qt::Key_Right) << false << A::Reveal;
    QTest::addRow("right repeat passes on") << int(Qt::Key_Right) << true << A::None;
    QTest::addRow("space is not the player's") << int(Qt::Key_Space) << false << A::None;
    QTest::addRow("Tab passes on") << int(Qt::Key_Tab) << false << A::None;
    QTest::addRow("a letter passes on") << int(Qt::Key_A) << false << A::None;
}

void TestPlayerRules::keyAction()
{
    QFETCH(int, key);
    QFETCH(bool, repeat);
    QFETCH(PlayerKeyAction, expected);
    QCOMPARE(playerKeyAction(key, repeat), expected);
}

void TestPlayerRules::trackLabel_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");

    QTest::addRow("no track") << 0 << QString() << QString() << u"Kapalı"_s;
    // Id 0 decides before the texts are looked at, so "eng" and "x" are ignored.
    QTest::addRow("no track whatever it says") << 0 << u"eng"_s << u"x"_s << u"Kapalı"_s;
    QTest::addRow("language and title") << 2 << u"tur"_s << u"Stereo"_s << u"tur · Stereo"_s;
    QTest::addRow("language only") << 1 << u"eng"_s << QString() << u"eng"_s;
    QTest::addRow("title only") << 3 << QString() << u"Yorum"_s << u"Yorum"_s;
    // These strings are empty but not null, unlike the QString() of the row below. Both kinds must
    // fall back to the numbered name, here 4 and there 12.
    QTest::addRow("empty texts count as absent") << 4 << u""_s << u""_s << u"Parça 4"_s;
    QTest::addRow("neither") << 12 << QString() << QString() << u"Parça 12"_s;
}

void TestPlayerRules::trackLabel()
{
    QFETCH(int, id);
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    // The qualification is required: inside the class the test method trackLabel() hides the free
    // function of the same name.
    QCOMPARE(orvia::trackLabel(id, language, title), expected);
}

QTEST_GUILESS_MAIN(TestPlayerRules)

#include "test_player_rules.moc"
