// The service's rules that depend on time or on exact bytes, checked with
// chosen instants instead of waiting: the attempt limiter's window (wrong
// keys on the panel, registrations on the API) and the client key it counts
// registrations by, the form tokens' binding and expiry, and the decoding of
// posted forms.

#include "client_address.h"
#include "form_token.h"
#include "html.h"
#include "rate_limit.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace orvia::companion;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

using FormFields = std::optional<std::map<std::string, std::string>>;
// The macro takes one argument, and the comma inside std::map<std::string, std::string> would
// split it in two. The alias avoids that. The registration lets addColumn and QFETCH carry the
// type.
Q_DECLARE_METATYPE(FormFields)

class TestPanelRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs each slot with the one of the same name ending in _data and runs it once for
    // each row.
    void limiterWindow_data();
    void limiterWindow();
    void limiterKeepsCodesApartAndForgetsOnSuccess();
    void concurrentAttemptsAreCountedBeforeTheCheck();
    void idleKeysAreDropped();
    void clientKeys_data();
    void clientKeys();
    void formTokens_data();
    void formTokens();
    void formBodies_data();
    void formBodies();
};

void TestPanelRules::limiterWindow_data()
{
    QTest::addColumn<QList<int>>("failures"); // milliseconds after the start
    QTest::addColumn<int>("checkedAt"); // milliseconds after the start
    QTest::addColumn<int>("blockedSeconds");

    // Three failures within 600 s block.
    QTest::newRow("below the limit") << QList<int> { 0, 10'000 } << 20'000 << 0;
    // The block ends when the oldest counted failure leaves the window: 0 + 600 s, seen from 30 s,
    // leaves 570 s.
    QTest::newRow("at the limit") << QList<int> { 0, 10'000, 20'000 } << 30'000 << 570;
    // 600,000 - 599,500 leaves 500 ms. Rounded down this would be 0, which means not blocked, so
    // the result has to round up to 1.
    QTest::newRow("part of a second rounds up") << QList<int> { 0, 10'000, 20'000 } << 599'500 << 1;
    // The window's end is exclusive: a failure exactly 600 s old no longer counts, which leaves
    // two.
    QTest::newRow("oldest failure has left the window") << QList<int> { 0, 10'000, 20'000 } << 600'000 << 0;
    // At 710 s the failure at 0 is outside the window. Those at 400 s and 700 s remain, one below
    // the limit.
    QTest::newRow("failures spread wider than the window")
        << QList<int> { 0, 400'000, 700'000 } << 710'000 << 0;
    // At 650 s the failure at 0 has gone and those at 300, 400 and 500 s remain. The oldest of
    // these leaves at 900 s, so 250 s are left.
    QTest::newRow("the newest three count") << QList<int> { 0, 300'000, 400'000, 500'000 } << 650'000 << 250;
}

void TestPanelRules::limiterWindow()
{
    QFETCH(QList<int>, failures);
    QFETCH(int, checkedAt);
    QFETCH(int, blockedSeconds);

    AttemptLimiter limiter(3, 600s);
    // Each instant is an offset from this one reading of the clock, so the real duration of the
    // test does not affect the result.
    const auto start = AttemptLimiter::Clock::now();
    for (const int at : failures)
        limiter.recordAttempt("CODE", start + std::chrono::milliseconds(at));
    QCOMPARE(
        limiter.blockedFor("CODE", start + std::chrono::milliseconds(checkedAt)).count(), blockedSeconds);
}

void TestPanelRules::limiterKeepsCodesApartAndForgetsOnSuccess()
{
    // With a limit of 2, the two attempts for A block it while B, with none, stays free.
    AttemptLimiter limiter(2, 600s);
    const auto now = AttemptLimiter::Clock::now();
    limiter.recordAttempt("A", now);
    limiter.recordAttempt("A", now);
    QVERIFY(limiter.blockedFor("A", now).count() > 0);
    QCOMPARE(limiter.blockedFor("B", now).count(), 0);

    // B makes two attempts in all, which would block it. It stays free because clear() forgets the
    // first one.
    limiter.recordAttempt("B", now);
    limiter.clear("B");
    limiter.recordAttempt("B", now);
    QCOMPARE(limiter.blockedFor("B", now).count(), 0);
}

// Many guesses arriving at once: no more than the limit get through.
void TestPanelRules::concurrentAttemptsAreCountedBeforeTheCheck()
{
    AttemptLimiter limiter(5, 600s);
    std::atomic<int> admitted = 0;
    std::vector<std::thread> guessers;
    for (int i = 0; i < 32; ++i) {
        // The threads share limiter and admitted by reference. Both outlive them, because the
        // threads are joined before the function ends.
        guessers.emplace_back([&] {
            // A zero wait means the attempt was admitted. tryAttempt has to check and count in one
            // step; if these were separate, several threads could see the same free place.
            if (limiter.tryAttempt("CODE").count() == 0)
                ++admitted;
        });
    }
    // admitted is final only after the joins, and destroying a thread that is still joinable would
    // terminate the program.
    for (std::thread& guesser : guessers)
        guesser.join();
    // The count must be exact: more than 5 means the limit leaked, fewer means an attempt was
    // refused while there was room.
    QCOMPARE(admitted.load(), 5);

    limiter.clear("CODE");
    QCOMPARE(limiter.tryAttempt("CODE").count(), 0);
}

// One-off clients (a registration each from many addresses) must not hold
// memory once their window has passed.
void TestPanelRules::idleKeysAreDropped()
{
    AttemptLimiter limiter(3, 600s);
    const auto start = AttemptLimiter::Clock::now();
    for (int i = 0; i < 3000; ++i)
        limiter.recordAttempt("old-" + std::to_string(i), start);
    // Three attempts reach the limit. At start + 600 s this key still has 300 + 600 - 600 = 300 s
    // to wait, while the "old-" keys are exactly one window old.
    limiter.recordAttempt("recent", start + 300s);
    limiter.recordAttempt("recent", start + 300s);
    limiter.recordAttempt("recent", start + 300s);
    // 3000 old keys and "recent" make 3001: nothing is dropped while its window runs.
    QCOMPARE(limiter.trackedKeys(), std::size_t(3001));

    // No cleanup is called by hand; the old keys have to go in the course of ordinary use. What
    // remains is 2000 new keys and "recent", so 2001.
    for (int i = 0; i < 2000; ++i)
        limiter.recordAttempt("new-" + std::to_string(i), start + 600s);
    QCOMPARE(limiter.trackedKeys(), std::size_t(2001));
    // A key still in its window keeps its count through the sweep.
    QCOMPARE(limiter.blockedFor("recent", start + 600s).count(), 300);
}

void TestPanelRules::clientKeys_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");

    QTest::newRow("ipv4") << u"203.0.113.7"_s << u"203.0.113.7"_s;
    QTest::newRow("ipv4 loopback") << u"127.0.0.2"_s << u"127.0.0.2"_s;
    // Both spellings of an IPv4 client give the same key, so it cannot be counted twice under two
    // names.
    QTest::newRow("ipv4-mapped ipv6") << u"::ffff:203.0.113.7"_s << u"203.0.113.7"_s;
    // The first 64 bits are the four groups 2001:db8:1:2. The rest is dropped, so hosts that
    // differ only there share one count.
    QTest::newRow("ipv6 counts as its /64") << u"2001:db8:1:2:aaaa:bbbb:cccc:1"_s << u"2001:db8:1:2::/64"_s;
    QTest::newRow("another host of the same /64") << u"2001:db8:1:2::99"_s << u"2001:db8:1:2::/64"_s;
    QTest::newRow("the next /64") << u"2001:db8:1:3::1"_s << u"2001:db8:1:3::/64"_s;
    QTest::newRow("ipv6 written in capitals") << u"2001:DB8:1:2::1"_s << u"2001:db8:1:2::/64"_s;
    // The single set bit of ::1 lies in the last 64, so the prefix is all zeros.
    QTest::newRow("ipv6 loopback") << u"::1"_s << u"::/64"_s;
    // Text that does not parse as an address is used as the key unchanged, and so is an empty one.
    QTest::newRow("not an address") << u"somewhere"_s << u"somewhere"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestPanelRules::clientKeys()
{
    QFETCH(QString, address);
    QFETCH(QString, key);
    QCOMPARE(QString::fromStdString(clientKey(address.toStdString())), key);
}

void TestPanelRules::formTokens_data()
{
    // The word names the one thing formTokens() alters before verifying; an empty word alters
    // nothing.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("as issued") << QString() << true;
    // This row and the next check one second before and one second after the end of
    // FormTokens::lifetime.
    QTest::newRow("just before expiry") << QStringLiteral("late") << true;
    QTest::newRow("expired") << QStringLiteral("expired") << false;
    QTest::newRow("another device code") << QStringLiteral("code") << false;
    QTest::newRow("another browser") << QStringLiteral("browser") << false;
    QTest::newRow("no browser id") << QStringLiteral("no browser") << false;
    // The number before the dot is raised by 86400 and the rest is kept, so the signature no
    // longer fits the expiry it is sent with.
    QTest::newRow("expiry pushed back") << QStringLiteral("extended") << false;
    // The last character becomes '1' if it was '0' and '0' otherwise, so it is sure to change.
    QTest::newRow("signature changed") << QStringLiteral("signature") << false;
    QTest::newRow("signature cut short") << QStringLiteral("short") << false;
    QTest::newRow("no separator") << QStringLiteral("garbage") << false;
    // A second FormTokens object issues a token for the same code, browser and instant, so a token
    // is valid only with the object that issued it.
    QTest::newRow("another server's secret") << QStringLiteral("secret") << false;
}

void TestPanelRules::formTokens()
{
    QFETCH(QString, change);
    QFETCH(bool, accepted);

    const FormTokens tokens;
    const auto issuedAt = FormTokens::Clock::now();
    const std::string browser = newBrowserId();
    std::string token = tokens.issue("CODE2345", browser, issuedAt);
    std::string code = "CODE2345";
    std::string checkedBrowser = browser;
    auto checkedAt = issuedAt + 1min;
    // The expiry stands before the first dot and the signature after it. The position is taken
    // while the token is still as issued.
    const std::size_t dot = token.find('.');

    // At most one branch runs, so a rejection can be traced to a single altered input.
    if (change == u"late")
        checkedAt = issuedAt + FormTokens::lifetime - 1s;
    else if (change == u"expired")
        checkedAt = issuedAt + FormTokens::lifetime + 1s;
    else if (change == u"code")
        code = "CODE2346";
    else if (change == u"browser")
        checkedBrowser = newBrowserId();
    else if (change == u"no browser")
        checkedBrowser.clear();
    else if (change == u"extended")
        token = std::to_string(std::stoll(token.substr(0, dot)) + 86400) + token.substr(dot);
    else if (change == u"signature")
        token.back() = token.back() == '0' ? '1' : '0';
    else if (change == u"short")
        token.pop_back();
    else if (change == u"garbage")
        token = "garbage";
    else if (change == u"secret")
        token = FormTokens().issue("CODE2345", browser, issuedAt);

    QCOMPARE(tokens.verify(token, code, checkedBrowser, checkedAt), accepted);
}

void TestPanelRules::formBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    // An empty optional means the whole body has to be refused, which differs from an empty map
    // for a valid body without fields.
    QTest::addColumn<FormFields>("fields");

    using Map = std::map<std::string, std::string>;
    QTest::newRow("pairs") << QByteArray("a=1&b=2") << FormFields(Map { { "a", "1" }, { "b", "2" } });
    // The body is split at & and = before the escapes are decoded. Decoding first would cut the
    // url value a&b=c into two fields.
    QTest::newRow("plus is a space, %2B a plus")
        << QByteArray("name=Ev+listesi%2B&url=a%26b%3Dc")
        << FormFields(Map { { "name", "Ev listesi+" }, { "url", "a&b=c" } });
    QTest::newRow("first of a repeated name wins")
        << QByteArray("code=A&code=B") << FormFields(Map { { "code", "A" } });
    QTest::newRow("name without value") << QByteArray("key") << FormFields(Map { { "key", "" } });
    // Of the four parts between the separators, three are empty and leave no field with an empty
    // name.
    QTest::newRow("empty pairs skipped") << QByteArray("&&a=1&") << FormFields(Map { { "a", "1" } });
    QTest::newRow("utf-8 escapes") << QByteArray("name=%C5%9Eifre")
                                   << FormFields(Map { { "name", "Şifre" } });
    QTest::newRow("empty body") << QByteArray() << FormFields(Map {});
    // Z is no hexadecimal digit. One bad escape refuses the whole body, not just its field.
    QTest::newRow("bad escape digit") << QByteArray("a=%Z1") << FormFields();
    QTest::newRow("escape cut at the end") << QByteArray("a=%4") << FormFields();
    // The byte C3 opens a two-byte sequence, but 28 is no continuation byte, which would lie
    // between 80 and BF.
    QTest::newRow("invalid utf-8 value") << QByteArray("a=%C3%28") << FormFields();
    // The byte FF does not occur in UTF-8 at all. Names are checked as values are.
    QTest::newRow("invalid utf-8 name") << QByteArray("%FF=1") << FormFields();
}

void TestPanelRules::formBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(FormFields, fields);

    // The length is passed explicitly, so the view does not depend on a terminating null. body has
    // to outlive the view.
    const FormFields parsed = parseFormBody(std::string_view(body.constData(), std::size_t(body.size())));
    // Presence is compared first, so the dereference below happens only when both sides hold a
    // map.
    QCOMPARE(parsed.has_value(), fields.has_value());
    if (fields)
        QVERIFY(*parsed == *fields);
}

QTEST_GUILESS_MAIN(TestPanelRules)
#include "test_panel_rules.moc"
