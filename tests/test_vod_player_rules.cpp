/*
 * Tables of plain values drive the free functions behind the VOD player: what a key press asks
 * for, where a seek lands, when a start position counts as reached, when progress is due for
 * saving, and what the slider and its two clocks show. Each _data slot fills rows under named,
 * typed columns, and the slot of the same name without the suffix fetches them one row at a time,
 * so a column's name and type must change in both. No row depends on another.
 */
#include "core/vod_player_keys.h"
#include "core/vod_player_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace orvia;

// Lets the action travel in a table column. The macro belongs at global scope, hence the full name
// despite the using directive.
Q_DECLARE_METATYPE(orvia::VodPlayerKeyAction)

// The VOD player's key table, seek clamping, the start and save rules and
// the clock texts beside the slider.
class TestVodPlayerRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyAction_data();
    void keyAction();
    void seekTarget_data();
    void seekTarget();
    void reachedStart_data();
    void reachedStart();
    void saveDue_data();
    void saveDue();
    void sliderTexts_data();
    void sliderTexts();
};

void TestVodPlayerRules::keyAction_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<VodPlayerKeyAction>("expected");

    using K = VodPlayerKeyAction::Kind;
    // The default action is the answer for a key that passes on.
    const VodPlayerKeyAction none;
    const auto seek = [](int seconds) { return VodPlayerKeyAction { K::Seek, seconds }; };
    QTest::addRow("Escape down closes") << int(Qt::Key_Escape) << false << VodPlayerKeyAction { K::Close };
    QTest::addRow("Escape repeat passes on") << int(Qt::Key_Escape) << true << none;
    // Seek keys answer repeats as well, so holding one keeps seeking; Escape and the play keys act
    // on the first press only.
    QTest::addRow("fast-forward seeks 30 on") << int(Qt::Key_AudioForward) << false << seek(+30);
    QTest::addRow("fast-forward repeat seeks") << int(Qt::Key_AudioForward) << true << seek(+30);
    QTest::addRow("rewind seeks 30 back") << int(Qt::Key_AudioRewind) << false << seek(-30);
    QTest::addRow("rewind repeat seeks") << int(Qt::Key_AudioRewind) << true << seek(-30);
    QTest::addRow("left seeks 10 back") << int(Qt::Key_Left) << false << seek(-10);
    QTest::addRow("left repeat seeks") << int(Qt::Key_Left) << true << seek(-10);
    QTest::addRow("right seeks 10 on") << int(Qt::Key_Right) << false << seek(+10);
    QTest::addRow("right repeat seeks") << int(Qt::Key_Right) << true << seek(+10);
    for (const auto& [name, key] :
        { std::pair { "Enter", Qt::Key_Return }, std::pair { "keypad Enter", Qt::Key_Enter },
            std::pair { "Select", Qt::Key_Select }, std::pair { "media play", Qt::Key_MediaPlay },
            std::pair { "media pause", Qt::Key_MediaPause } }) {
        // addRow formats like printf, so the name has to stay a plain C string.
        QTest::addRow("%s activates", name) << int(key) << false << VodPlayerKeyAction { K::Activate };
        QTest::addRow("%s repeat passes on", name) << int(key) << true << none;
    }
    QTest::addRow("media play-pause only plays or pauses")
        << int(Qt::Key_MediaTogglePlayPause) << false << VodPlayerKeyAction { K::PlayPause };
    QTest::addRow("media play-pause repeat passes on") << int(Qt::Key_MediaTogglePlayPause) << true << none;
    QTest::addRow("up reveals") << int(Qt::Key_Up) << false << VodPlayerKeyAction { K::Reveal };
    QTest::addRow("down reveals") << int(Qt::Key_Down) << false << VodPlayerKeyAction { K::Reveal };
    QTest::addRow("down repeat passes on") << int(Qt::Key_Down) << true << none;
    QTest::addRow("space is not the player's") << int(Qt::Key_Space) << false << none;
    QTest::addRow("Tab passes on") << int(Qt::Key_Tab) << false << none;
    QTest::addRow("a letter passes on") << int(Qt::Key_A) << false << none;
}

void TestVodPlayerRules::keyAction()
{
    QFETCH(int, key);
    QFETCH(bool, repeat);
    QFETCH(VodPlayerKeyAction, expected);
    const VodPlayerKeyAction action = vodPlayerKeyAction(key, repeat);
    QCOMPARE(int(action.kind), int(expected.kind));
    // Compared for every kind, so an action that is no seek must keep the default seconds.
    QCOMPARE(action.seekSeconds, expected.seekSeconds);
}

void TestVodPlayerRules::seekTarget_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("expected");

    QTest::addRow("forward within") << 100.0 << 10.0 << 600.0 << 110.0;
    QTest::addRow("back within") << 100.0 << -10.0 << 600.0 << 90.0;
    // 595 + 10 = 605 is cut to the duration; the next two rows raise −6 and −18 to 0.
    QTest::addRow("forward with 5 s left ends at the end") << 595.0 << 10.0 << 600.0 << 600.0;
    QTest::addRow("back at 4 s goes to the start") << 4.0 << -10.0 << 600.0 << 0.0;
    QTest::addRow("30 back at 12 s goes to the start") << 12.0 << -30.0 << 600.0 << 0.0;
    // A duration of 0 means unknown and must not act as the upper limit, or this seek would land
    // on 0. The lower limit still holds: 3 − 10 = −7 gives 0.
    QTest::addRow("unknown duration leaves forward uncapped") << 595.0 << 10.0 << 0.0 << 605.0;
    QTest::addRow("unknown duration still stops at zero") << 3.0 << -10.0 << 0.0 << 0.0;
    QTest::addRow("fractions kept") << 12.5 << 10.0 << 30.0 << 22.5;
}

void TestVodPlayerRules::seekTarget()
{
    QFETCH(double, position);
    QFETCH(double, seconds);
    QFETCH(double, duration);
    QFETCH(double, expected);
    QCOMPARE(vodSeekTarget(position, seconds, duration), expected);
}

void TestVodPlayerRules::reachedStart_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("expected");

    // Both sides count in whole seconds and arrival is allowed 3 s early: 596 < 600 − 3, but 597
    // is enough. With fractions kept, 597.2 against 600.9 would fail.
    QTest::addRow("9:56 of 10:00 not yet") << 596.9 << 600.0 << false;
    QTest::addRow("9:57 of 10:00 arrived") << 597.0 << 600.0 << true;
    QTest::addRow("past the target arrived") << 612.0 << 600.0 << true;
    QTest::addRow("fraction of the target ignored") << 597.2 << 600.9 << true;
    // 0 ≥ 2 − 3 would hold, so a zero position is ruled out separately. That check sees the
    // fraction: 0.4 counts as started although its whole seconds are 0.
    QTest::addRow("zero position never arrives") << 0.0 << 2.0 << false;
    QTest::addRow("early position of a small target") << 0.4 << 2.0 << true;
}

void TestVodPlayerRules::reachedStart()
{
    QFETCH(double, position);
    QFETCH(double, target);
    QFETCH(bool, expected);
    QCOMPARE(vodReachedStart(position, target), expected);
}

void TestVodPlayerRules::saveDue_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<qint64>("lastSaved");
    QTest::addColumn<bool>("expected");

    // The position is cut to whole seconds before the distance is taken: 9.9 is 9 away from 0, and
    // 609.5 is 9 away from 600.
    QTest::addRow("9 s on from zero not yet") << 9.9 << qint64(0) << false;
    QTest::addRow("10 s on from zero") << 10.0 << qint64(0) << true;
    QTest::addRow("9 s on from 600 not yet") << 609.5 << qint64(600) << false;
    QTest::addRow("10 s on from 600") << 610.0 << qint64(600) << true;
    // The distance counts in both directions: 595 is 5 from the save at 600, while 590 is 10 away
    // and due.
    QTest::addRow("back by 10 from 5 s after a save") << 595.0 << qint64(600) << false;
    QTest::addRow("back by more than 9") << 590.0 << qint64(600) << true;
}

void TestVodPlayerRules::saveDue()
{
    QFETCH(double, position);
    QFETCH(qint64, lastSaved);
    QFETCH(bool, expected);
    QCOMPARE(vodSaveDue(position, lastSaved), expected);
}

void TestVodPlayerRules::sliderTexts_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("sliderMs");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("remaining");

    QTest::addRow("no duration") << 12.0 << 0.0 << 0.0 << u"00:00"_s << u"--:--"_s;
    // Both texts drop the fraction: 65.4 s shows as 1:05 and the 534.6 s left as 8:54, so together
    // they can fall a second short of the duration.
    QTest::addRow("minutes") << 65.4 << 600.0 << 65400.0 << u"01:05"_s << u"-08:54"_s;
    // The hour appears only when there is one: 3475 s left is 57:55.
    QTest::addRow("hours") << 3725.0 << 7200.0 << 3725000.0 << u"1:02:05"_s << u"-57:55"_s;
    QTest::addRow("position past the end clamped") << 31.0 << 30.0 << 30000.0 << u"00:30"_s << u"-00:00"_s;
    QTest::addRow("negative position clamped") << -1.0 << 30.0 << 0.0 << u"00:00"_s << u"-00:30"_s;
}

void TestVodPlayerRules::sliderTexts()
{
    QFETCH(double, position);
    QFETCH(double, duration);
    QFETCH(double, sliderMs);
    QFETCH(QString, elapsed);
    QFETCH(QString, remaining);
    // The texts are made from the slider's value, not from the raw position, so its clamping
    // reaches them too.
    const double value = vodSliderValueMs(position, duration);
    QCOMPARE(value, sliderMs);
    QCOMPARE(vodElapsedText(value), elapsed);
    QCOMPARE(vodRemainingText(value, duration), remaining);
}

QTEST_APPLESS_MAIN(TestVodPlayerRules)
#include "test_vod_player_rules.moc"
