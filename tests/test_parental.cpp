/*
 * Drives a QML page with PIN dialogs, an adult-content switch and two list problem views through
 * real key presses and clicks, then compares toasts, AppState, item properties and window pixels
 * with the expected values. initTestCase() boots the application once against loopback servers and
 * pushes the page; all tests share that window, page and state. init() therefore resets the PIN,
 * the switch, the recorded answers and the toast before each row, and cleanup() shows the page
 * again and closes dialogs left open. A typical test clicks an opener, checks the dialog with
 * expectPinDialog(), answers it with answerPin(), and waits in expectNoDialog() until no flow is
 * busy before it reads results. That order matters, since an expected empty toast would otherwise
 * match before the flow had ended.
 */
#include "await_task.h"
#include "quick_support.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJSValue>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace orvia;
using orvia::testing::awaitTask;
using orvia::testing::clickCentre;
using orvia::testing::countNear;
using orvia::testing::findItem;
using orvia::testing::findText;
using orvia::testing::findVisible;
using orvia::testing::pushPage;
using orvia::testing::saveScreenshot;
using orvia::testing::sceneRect;
using orvia::testing::startApplication;
using orvia::testing::typeText;

namespace {

// These are expected values, compared with the colour properties of items and with pixels of
// window grabs.
const QColor accent(u"#FBBF24"_s);
const QColor secondaryText(u"#A1A1AA"_s);
const QColor errorColour(u"#F87171"_s);
const QRgb pageBackground = qRgb(0x0B, 0x0B, 0x0F);
const QRgb cardSurface = qRgb(0x15, 0x15, 0x1C);

// The toast texts the page is expected to show. createPin() also uses this one to tell whether a
// row expects a stored PIN.
const QString created = u"Aile PIN'i oluşturuldu"_s;
const QString mismatch = u"PIN'ler eşleşmedi, tekrar dene"_s;
const QString wrongPin = u"PIN yanlış"_s;
const QString removed = u"Aile PIN'i kaldırıldı"_s;

// How a PIN dialog is ended.
enum class Ending { ConfirmButton, EnterKey, CancelButton, EscapeKey };

// The mean x of the pixels near colour: where a drawn text has its middle.
int inkCentre(const QImage& image, const QRect& area, QRgb colour, int tolerance)
{
    qint64 sum = 0;
    int count = 0;
    // Clipping keeps the loops inside the image. An area wholly outside gives an empty rectangle,
    // no turns and the result -1.
    const QRect clipped = area.intersected(image.rect());
    // The bottom() and right() of a QRect are the last row and column inside it, hence <= in both
    // loops.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // The tested area is a single pixel, so countNear gives 1 for a match and 0 otherwise.
            if (countNear(image, QRect(x, y, 1, 1), colour, tolerance) == 1) {
                sum += x;
                ++count;
            }
        }
    }
    // Matches at x = 10, 11 and 15 give 36 / 3 = 12. Without a match, -1 is returned instead of
    // dividing by zero.
    return count > 0 ? int(sum / count) : -1;
}

// colour at alpha over the page background, as the screen shows it.
QRgb overPage(const QColor& colour, qreal alpha)
{
    // Each channel moves from the background towards the colour by the share alpha. Red 220 over
    // 11 at 0.12 gives 11 + 209 * 0.12 = 36.08, so 36.
    const auto mix = [alpha](int top, int bottom) { return int(qRound(bottom + (top - bottom) * alpha)); };
    return qRgb(mix(colour.red(), qRed(pageBackground)), mix(colour.green(), qGreen(pageBackground)),
        mix(colour.blue(), qBlue(pageBackground)));
}

} // namespace

// The macro specialises a Qt template and has to stand at global scope, outside the unnamed
// namespace. It makes Ending usable as a data column.
Q_DECLARE_METATYPE(Ending)

// The parental lock and the list problem view on a page of the real
// application root, in a real window, over a state booted against loopback
// services: the PIN dialog, creating, changing and removing the PIN, the
// guarded adult switch, and both forms of the problem view.
class TestParental : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each data row.
    void initTestCase();
    void init();
    void cleanup();

    void pinFieldTakesUpToFourDigits_data();
    void pinFieldTakesUpToFourDigits();
    void pinDialogEnds_data();
    void pinDialogEnds();
    void pinDialogShowsTitleAndMessage_data();
    void pinDialogShowsTitleAndMessage();
    void pinDialogScreenshot();

    void createPin_data();
    void createPin();
    void adultSwitch_data();
    void adultSwitch();
    void managePin_data();
    void managePin();
    void hiddenPageHearsNothing_data();
    void hiddenPageHearsNothing();
    void unstoredPinIsNotReportedDone_data();
    void unstoredPinIsNotReportedDone();

    void listProblemView_data();
    void listProblemView();
    void problemMessageStaysText();
    void playlistsButtonOpensThePlaylists_data();
    void playlistsButtonOpensThePlaylists();

private:
    // Fetched anew at each use instead of being kept in a member; the tests rely on getting the
    // one booted state each time.
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    // Dialogs are searched from here, because the window's content item lies above the root object
    // and the page in the item tree. They are found wherever in the window they are parented.
    QQuickItem* scene() const { return m_view->contentItem(); }
    QQuickItem* navigation() const { return findItem(m_view->rootObject(), u"navigation"_s); }
    // Null when no PIN field is visible, so the tests also use it to ask whether a PIN dialog is
    // open.
    QQuickItem* pinField() const { return findVisible(scene(), u"pinField"_s); }
    QQuickItem* tile() const { return findItem(m_page, u"pinTile"_s); }
    QString toast() const;
    QVariantList answers() const;
    bool pinMatches(const QString& pin) const { return awaitTask(state()->checkPin(pin)); }
    void click(QQuickItem* item);
    void evaluate(const QString& expression);

    // Waits for an open PIN dialog with this title and message (empty: none shown).
    void expectPinDialog(const QString& title, const QString& message);
    // Types the digits into the open PIN dialog and presses "Tamam"; an empty
    // text presses "Vazgeç" instead.
    void answerPin(const QString& digits);
    void expectNoDialog();
    // A PIN flow of the page checks or stores something.
    bool flowsBusy() const;

    state_test::FakeCompanion m_companion;
    orvia::testing::FixtureHttpServer m_lists;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle;
    // Declared after the servers, the directory and the lifecycle object, so the window is
    // destroyed before them.
    std::unique_ptr<QQuickView> m_view;
    // Not owned: the navigation stack holds the page. It is set once and stays at depth 2 through
    // all tests.
    QQuickItem* m_page = nullptr;
};

QString TestParental::toast() const
{
    const QQuickItem* text = findItem(m_view->rootObject(), u"toastText"_s);
    // A missing toast host gives a text of its own, so it cannot pass for the empty text of a
    // toast that was not shown.
    return text ? text->property("text").toString() : u"(no toast host)"_s;
}

QVariantList TestParental::answers() const
{
    // A JavaScript array kept in a QML property can arrive wrapped in a QJSValue, which toList()
    // would not unpack. It is converted to a plain variant first.
    QVariant value = m_page->property("answers");
    if (value.canConvert<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    return value.toList();
}

// A failed QVERIFY returns from this helper alone, not from the test, which is why the tests wrap
// such calls in CHECKED.
void TestParental::click(QQuickItem* item)
{
    QVERIFY(item);
    // A click on a hidden or disabled item would have no effect, and the failure would appear much
    // later as a missing result. The message names the item instead.
    QVERIFY2(item->isVisible() && item->isEnabled(), qPrintable(item->objectName()));
    clickCentre(item);
}

void TestParental::evaluate(const QString& expression)
{
    // The script runs in the page's context with the page as its scope, so a call such as ask(...)
    // resolves as it would inside the page.
    QQmlExpression script(qmlContext(m_page), m_page, expression);
    script.evaluate();
    // A script error does not stop evaluate(), so it has to be asked for afterwards.
    QVERIFY2(!script.hasError(), qPrintable(script.error().toString()));
}

void TestParental::expectPinDialog(const QString& title, const QString& message)
{
    QTRY_VERIFY(pinField());
    QQuickItem* field = pinField();
    QTRY_VERIFY2(field->hasActiveFocus(), "the PIN field has the focus at once");
    // Each dialog has to start empty; digits left from the one before would fail here.
    QCOMPARE(field->property("text").toString(), QString());
    const QQuickItem* shownTitle = findVisible(scene(), u"dialogTitle"_s);
    QVERIFY(shownTitle);
    QCOMPARE(shownTitle->property("text").toString(), title);
    const QQuickItem* shownMessage = findVisible(scene(), u"dialogText"_s);
    // An empty expected message requires that no visible text item exists, not merely that its
    // text is empty.
    if (message.isEmpty()) {
        QVERIFY2(!shownMessage, "no message under the title");
    } else {
        QVERIFY(shownMessage);
        QCOMPARE(shownMessage->property("text").toString(), message);
        QCOMPARE(shownMessage->property("color").value<QColor>(), secondaryText);
    }
}

void TestParental::answerPin(const QString& digits)
{
    QTRY_VERIFY(pinField());
    QQuickItem* field = pinField();
    // Typed keys go to the focused item, so typing before the field has the focus would lose
    // digits.
    QTRY_VERIFY(field->hasActiveFocus());
    if (digits.isEmpty()) {
        click(findVisible(scene(), u"pinCancel"_s));
    } else {
        typeText(m_view.get(), digits);
        // Checked before confirming, so lost digits are not mistaken for a wrong PIN.
        QCOMPARE(field->property("text").toString(), digits);
        click(findVisible(scene(), u"pinConfirm"_s));
    }
    // Waits for this field to go, not for no field at all: a flow may open its next dialog at
    // once, and then pinField() is already another item.
    QTRY_VERIFY(pinField() != field);
}

bool TestParental::flowsBusy() const
{
    // Two flows can be running: the tile keeps one in "flow", the page keeps the other in
    // "adultFlow".
    for (const QObject* holder :
        { static_cast<const QObject*>(tile()), static_cast<const QObject*>(m_page) }) {
        const QObject* flow = holder->property(holder == m_page ? "adultFlow" : "flow").value<QObject*>();
        // A missing flow counts as busy, so a wait for idleness fails instead of passing without
        // having looked at anything.
        if (!flow || flow->property("busy").toBool())
            return true;
    }
    return false;
}

void TestParental::expectNoDialog()
{
    // Dialogs open when a flow reaches a step, at once or after a check or a store.
    QTRY_VERIFY(!flowsBusy());
    // Read once and not waited for: with both flows idle, no further dialog is due.
    QVERIFY2(!pinField(), "no PIN dialog is open");
    QVERIFY2(!findVisible(scene(), u"pinChoiceContent"_s), "no choice dialog is open");
}

void TestParental::initTestCase()
{
    // The list has to be served before the boot, because the state loads it on the way to the
    // Ready phase awaited below.
    m_lists.on("GET", "/a.m3u", { .body = state_test::m3u({ u"Trt 1"_s, u"Show Tv"_s }) });
    m_companion.setPlaylists(
        { state_test::playlistJson(1, u"Ev listesi"_s, m_lists.url(u"/a.m3u").toString()) });

    CHECKED(startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle));
    // Focus and key presses need an active window; without one the focus checks on the PIN field
    // would fail.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    QTRY_COMPARE(state()->phase(), AppState::Phase::Ready);

    QQuickItem* stack = navigation();
    const QString page = QUrl::fromLocalFile(QStringLiteral(ORVIA_PARENTAL_PAGE)).toString();
    // The page goes on top of the application's first one, so the stack is expected at depth 2.
    // The quotes turn the address into a string literal of the script.
    CHECKED(pushPage(stack, u"\"%1\""_s.arg(page), 2));
    m_page = stack->property("currentItem").value<QQuickItem*>();
    QVERIFY(m_page);
    QCOMPARE(m_page->objectName(), u"parentalPage"_s);
    QTRY_VERIFY(m_page->isVisible());
}

void TestParental::init()
{
    // Awaited, so the old PIN is gone before the switch is reset and hasPin() is read.
    awaitTask(state()->setPin(std::nullopt));
    state()->setShowAdult(false);
    QVERIFY(!state()->hasPin());
    // The page collects the answers of its dialogs here. Old ones would spoil the tests that count
    // them.
    m_page->setProperty("answers", QVariantList {});
    // Tests wait for a toast text, and the same text left from an earlier row would satisfy them
    // at once.
    findItem(m_view->rootObject(), u"toastHost"_s)->setProperty("currentText", QString());
}

void TestParental::cleanup()
{
    // hiddenPageHearsNothing() may fail while the page is hidden, which would make the following
    // tests fail as well.
    m_page->setVisible(true);
    // A failed case may leave a dialog open; close it for the next one.
    for (int i = 0; i < 4 && (pinField() || findVisible(scene(), u"pinChoiceContent"_s)); ++i) {
        // Bounded to four rounds, so a dialog that ignores Escape cannot keep the loop going.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        // A closed dialog may leave a check or a store running; the next look for a dialog comes
        // after it has ended.
        QTRY_VERIFY(!flowsBusy());
    }
}

void TestParental::pinFieldTakesUpToFourDigits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("entered");

    QTest::addRow("letters") << u"abcd"_s << QString();
    QTest::addRow("three digits") << u"123"_s << u"123"_s;
    QTest::addRow("four digits") << u"0907"_s << u"0907"_s;
    // Digits after the fourth are dropped and the first four stay.
    QTest::addRow("digits past four") << u"123456"_s << u"1234"_s;
    // Letters are skipped without using up a place, so all four digits still fit.
    QTest::addRow("letters between digits") << u"1a2b3c4"_s << u"1234"_s;
    QTest::addRow("signs and spaces") << u" -1.2+"_s << u"12"_s;
}

void TestParental::pinFieldTakesUpToFourDigits()
{
    QFETCH(QString, typed);
    QFETCH(QString, entered);
    // Splits the rows: four digits must enable the button and let Enter answer, fewer must do
    // neither.
    const bool complete = entered.size() == 4;

    CHECKED(evaluate(u"ask(\"PIN\", null)"_s));
    CHECKED(expectPinDialog(u"PIN"_s, QString()));
    QQuickItem* field = pinField();
    typeText(m_view.get(), typed);

    QCOMPARE(field->property("text").toString(), entered);
    // One dot for each accepted digit, so "123" is shown as three dots.
    QCOMPARE(field->property("displayText").toString(), QString(entered.size(), u'•'));
    QQuickItem* confirm = findVisible(scene(), u"pinConfirm"_s);
    QVERIFY(confirm);
    QCOMPARE(confirm->isEnabled(), complete);

    QTest::keyClick(m_view.get(), Qt::Key_Return);
    if (complete) {
        // The answer must equal the field's text, with a leading zero kept: "0907" stays four
        // characters.
        QTRY_COMPARE(answers(), QVariantList { entered });
        QTRY_VERIFY(!pinField());
        return;
    }
    // Bounded waits, for negatives: a dialog that took the answer would close
    // within an event-loop turn or two.
    const auto answered = [&] { return pinField() != field || !answers().isEmpty(); };
    QVERIFY2(!QTest::qWaitFor(answered, 100), "Enter does nothing before four digits");
    // A click on the disabled button does nothing either.
    clickCentre(confirm);
    QVERIFY(!QTest::qWaitFor(answered, 100));
    // Neither Enter nor the click may have recorded an answer, not even an empty one.
    QVERIFY(answers().isEmpty());
}

void TestParental::pinDialogEnds_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QVariant>("answer");

    QTest::addRow("Tamam") << Ending::ConfirmButton << QVariant(u"2580"_s);
    QTest::addRow("Enter") << Ending::EnterKey << QVariant(u"2580"_s);
    // Cancelling answers with null, not with an empty text, so the page can tell the two apart.
    QTest::addRow("Vazgeç") << Ending::CancelButton << QVariant::fromValue(nullptr);
    QTest::addRow("Escape") << Ending::EscapeKey << QVariant::fromValue(nullptr);
}

void TestParental::pinDialogEnds()
{
    QFETCH(Ending, ending);
    QFETCH(QVariant, answer);

    CHECKED(evaluate(u"ask(\"PIN\", \"Dört hane\")"_s));
    CHECKED(expectPinDialog(u"PIN"_s, u"Dört hane"_s));
    typeText(m_view.get(), u"2580"_s);
    switch (ending) {
    case Ending::ConfirmButton:
        CHECKED(click(findVisible(scene(), u"pinConfirm"_s)));
        break;
    case Ending::EnterKey:
        // This is the keypad's key. pinFieldTakesUpToFourDigits() presses Key_Return, so both are
        // covered.
        QTest::keyClick(m_view.get(), Qt::Key_Enter);
        break;
    case Ending::CancelButton:
        CHECKED(click(findVisible(scene(), u"pinCancel"_s)));
        break;
    case Ending::EscapeKey:
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        break;
    }
    QTRY_COMPARE(answers().size(), 1);
    // Null is compared first, because toString() would turn a null answer into an empty text and
    // hide the difference.
    QCOMPARE(answers().constFirst().isNull(), answer.isNull());
    if (!answer.isNull())
        QCOMPARE(answers().constFirst().toString(), answer.toString());
    QTRY_VERIFY(!pinField());
    // The answer comes once, and the dialog is gone for good. A bounded wait,
    // for a negative: a second answer would follow within a turn or two.
    QVERIFY(!QTest::qWaitFor([&] { return answers().size() > 1; }, 100));
    // Searches hidden items too: the field has to be gone from the item tree, not merely
    // invisible.
    QVERIFY(!findItem(scene(), u"pinField"_s));
}

void TestParental::pinDialogShowsTitleAndMessage_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    QTest::addRow("with a message") << u"ask(\"Yeni PIN\", \"4 haneli bir PIN belirle.\")"_s << u"Yeni PIN"_s
                                    << u"4 haneli bir PIN belirle."_s;
    // Null, a missing argument and an empty text all have to lead to a dialog without a message.
    QTest::addRow("message null") << u"ask(\"PIN'i tekrar gir\", null)"_s << u"PIN'i tekrar gir"_s
                                  << QString();
    QTest::addRow("message left out") << u"ask(\"PIN'i tekrar gir\")"_s << u"PIN'i tekrar gir"_s << QString();
    QTest::addRow("message empty") << u"ask(\"PIN'i tekrar gir\", \"\")"_s << u"PIN'i tekrar gir"_s
                                   << QString();
}

void TestParental::pinDialogShowsTitleAndMessage()
{
    QFETCH(QString, call);
    QFETCH(QString, title);
    QFETCH(QString, message);

    CHECKED(evaluate(call));
    CHECKED(expectPinDialog(title, message));
    const QQuickItem* field = pinField();
    QCOMPARE(field->property("placeholderText").toString(), u"••••"_s);
    QCOMPARE(field->property("passwordCharacter").toString(), u"•"_s);
    QCOMPARE(field->property("maximumLength").toInt(), 4);
    // The property is a set of flags, so one bit is tested and others may be set besides it.
    QVERIFY(field->property("inputMethodHints").toInt() & Qt::ImhDigitsOnly);
    QCOMPARE(findVisible(scene(), u"pinCancel"_s)->property("text").toString(), u"Vazgeç"_s);
    QCOMPARE(findVisible(scene(), u"pinConfirm"_s)->property("text").toString(), u"Tamam"_s);
    // Closes the dialog, so the next row starts without one.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_COMPARE(answers().size(), 1);
}

void TestParental::pinDialogScreenshot()
{
    CHECKED(evaluate(u"ask(\"Aile PIN'i\", \"Yetişkin içerikleri göstermek için PIN'i gir.\")"_s));
    CHECKED(expectPinDialog(u"Aile PIN'i"_s, u"Yetişkin içerikleri göstermek için PIN'i gir."_s));
    QQuickItem* field = pinField();
    // The middle of the field, once the dialog is laid out where it stays.
    const auto middleOf = [](const QRect& area) {
        // A strip 120 pixels wide around the centre, with 4 pixels left off at the top and bottom
        // to keep the border out. For a centre at x = 400 it covers 340 to 459.
        return QRect(area.center().x() - 60, area.top() + 4, 120, area.height() - 8);
    };
    const QRgb hint = qRgb(0x71, 0x71, 0x7A);
    const QRgb dots = qRgb(0xF4, 0xF4, 0xF5);
    QImage empty;
    // The grab happens inside the condition, so the picture that passed is the one saved and
    // measured below. The field's place is read anew on each try, as the dialog may still be
    // moving.
    QTRY_VERIFY(countNear((empty = m_view->grabWindow()), middleOf(sceneRect(field)), hint, 30) > 20);
    QVERIFY(saveScreenshot(empty, u"parental_pin_dialog.png"_s));
    typeText(m_view.get(), u"12"_s);
    QImage typed;
    QTRY_VERIFY(countNear((typed = m_view->grabWindow()), middleOf(sceneRect(field)), dots, 40) > 20);
    QVERIFY(saveScreenshot(typed, u"parental_pin_dialog_typed.png"_s));
    // Read after both waits, when the dialog has come to rest, and then used for both pictures.
    const QRect fieldArea = sceneRect(field);
    const QRect middle = middleOf(fieldArea);

    const QPoint windowCentre(m_view->width() / 2, m_view->height() / 2);
    QVERIFY2(qAbs(fieldArea.center().x() - windowCentre.x()) <= 2, "the dialog is centred");
    // No tolerance is given, so more than half of the field's pixels must have exactly the surface
    // colour.
    QVERIFY2(countNear(empty, fieldArea, cardSurface, 0) > fieldArea.width() * fieldArea.height() / 2,
        "the field is filled with the card surface");
    // The leftmost column at half height is the border, which has the accent colour while the
    // field has the focus. The mask drops the alpha byte from both values.
    QCOMPARE(empty.pixel(fieldArea.left(), fieldArea.center().y()) & 0xFFFFFF, accent.rgb() & 0xFFFFFF);
    // The hint "••••" shows in the focused, empty field; the two dots typed
    // replace it, in the middle of the field.
    QVERIFY2(countNear(empty, middle, qRgb(0x71, 0x71, 0x7A), 30) > 20, "the hint is drawn while focused");
    // The margin of 4 pixels keeps the border out of the measurement.
    const int hintCentre = inkCentre(empty, fieldArea.adjusted(4, 4, -4, -4), qRgb(0x71, 0x71, 0x7A), 30);
    QVERIFY2(qAbs(hintCentre - fieldArea.center().x()) <= 6,
        qPrintable(u"the hint is centred at %1, not %2"_s.arg(hintCentre).arg(fieldArea.center().x())));
    // Smoothed edges of the bright dots blend into the dark surface and can come close to the
    // hint's grey: at 41 % coverage red is 21 + 223 * 0.41, about 112, against 113. Hence the
    // narrow tolerance and the few matches allowed.
    QVERIFY2(countNear(typed, middle, qRgb(0x71, 0x71, 0x7A), 12) < 10, "the hint is gone after a digit");
    QVERIFY2(countNear(typed, middle, qRgb(0xF4, 0xF4, 0xF5), 40) > 20, "the dots are drawn in the middle");
    // The area ends 70 pixels left of the middle. In a field 300 wide it spans 4 to 79, where text
    // aligned to the left would show.
    QVERIFY2(countNear(
                 typed, fieldArea.adjusted(4, 4, -fieldArea.width() / 2 - 70, -4), qRgb(0xF4, 0xF4, 0xF5), 40)
            == 0,
        "nothing is drawn at the left of the field");
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!pinField());
}

void TestParental::createPin_data()
{
    QTest::addColumn<QString>("first"); // empty: "Vazgeç"
    QTest::addColumn<QString>("second"); // empty: "Vazgeç"
    QTest::addColumn<bool>("adultBefore");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("adultAfter");

    QTest::addRow("same PIN twice") << u"1234"_s << u"1234"_s << false << created << false;
    // Creating a PIN also switches adult content off, so the lock applies at once. The leading
    // zeros show that the PIN is handled as text, not as a number.
    QTest::addRow("same PIN twice with adult content on")
        << u"0007"_s << u"0007"_s << true << created << false;
    // A mismatch stores nothing and leaves the adult setting as it was.
    QTest::addRow("two different PINs") << u"1234"_s << u"4321"_s << true << mismatch << true;
    // Cancelling in either dialog ends the flow without a toast.
    QTest::addRow("first dialog cancelled") << QString() << QString() << false << QString() << false;
    QTest::addRow("second dialog cancelled") << u"1234"_s << QString() << true << QString() << true;
}

void TestParental::createPin()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, adultBefore);
    QFETCH(QString, message);
    QFETCH(bool, adultAfter);
    const bool stored = message == created;

    // Set through the state directly, which involves no PIN dialog.
    state()->setShowAdult(adultBefore);
    QQuickItem* row = tile();
    QVERIFY(row);
    QCOMPARE(row->property("title").toString(), u"Aile PIN'i oluştur"_s);
    QCOMPARE(row->property("subtitle").toString(), u"Yetişkin içerik ayarını PIN ile kilitle"_s);
    QQuickItem* icon = findItem(row, u"parentalPinIcon"_s);
    QVERIFY(icon);
    QCOMPARE(icon->property("name").toString(), u"lock_open"_s);
    QCOMPARE(icon->property("color").value<QColor>(), secondaryText);

    CHECKED(click(row));
    CHECKED(expectPinDialog(u"Yeni PIN"_s, u"4 haneli bir PIN belirle."_s));
    CHECKED(answerPin(first));
    // A cancelled first dialog must not lead to the second one.
    if (!first.isEmpty()) {
        CHECKED(expectPinDialog(u"PIN'i tekrar gir"_s, QString()));
        CHECKED(answerPin(second));
    }
    // Has to come before the toast is read: rows that expect no toast would otherwise pass while
    // the flow was still running.
    CHECKED(expectNoDialog());

    QTRY_COMPARE(toast(), message);
    QCOMPARE(state()->hasPin(), stored);
    QCOMPARE(state()->showAdult(), adultAfter);
    // What follows describes a tile with a stored PIN, so the other rows end here.
    if (!stored)
        return;
    QVERIFY(pinMatches(first));
    QCOMPARE(row->property("title").toString(), u"Aile PIN'i açık"_s);
    QCOMPARE(row->property("subtitle").toString(), u"Yetişkin içerikleri açmak için PIN gerekir"_s);
    icon = findItem(row, u"parentalPinIcon"_s);
    QCOMPARE(icon->property("name").toString(), u"lock"_s);
    QCOMPARE(icon->property("color").value<QColor>(), accent);
}

void TestParental::adultSwitch_data()
{
    QTest::addColumn<QString>("storedPin"); // empty: none
    QTest::addColumn<bool>("adultBefore");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("typed"); // empty: "Vazgeç"
    QTest::addColumn<bool>("adultAfter");
    QTest::addColumn<QString>("message");

    // A dialog is expected in one case: switching on while a PIN is stored. Switching off needs
    // none.
    QTest::addRow("on without a PIN") << QString() << false << false << QString() << true << QString();
    QTest::addRow("on with the right PIN") << u"2468"_s << false << true << u"2468"_s << true << QString();
    // Differs from the stored PIN in the last digit alone, so a comparison of just the beginning
    // would be noticed.
    QTest::addRow("on with a wrong PIN") << u"2468"_s << false << true << u"2469"_s << false << wrongPin;
    QTest::addRow("on cancelled") << u"2468"_s << false << true << QString() << false << QString();
    QTest::addRow("off with a PIN") << u"2468"_s << true << false << QString() << false << QString();
    QTest::addRow("off without a PIN") << QString() << true << false << QString() << false << QString();
}

void TestParental::adultSwitch()
{
    QFETCH(QString, storedPin);
    QFETCH(bool, adultBefore);
    QFETCH(bool, asked);
    QFETCH(QString, typed);
    QFETCH(bool, adultAfter);
    QFETCH(QString, message);

    if (!storedPin.isEmpty())
        awaitTask(state()->setPin(storedPin));
    state()->setShowAdult(adultBefore);
    QQuickItem* toggle = findItem(m_page, u"adultSwitch"_s);
    QVERIFY(toggle);
    QCOMPARE(toggle->property("checked").toBool(), adultBefore);

    CHECKED(click(toggle));
    if (asked) {
        CHECKED(expectPinDialog(u"Aile PIN'i"_s, u"Yetişkin içerikleri göstermek için PIN'i gir."_s));
        // While the dialog is open the setting must not have changed yet.
        QCOMPARE(state()->showAdult(), adultBefore);
        CHECKED(answerPin(typed));
    }
    CHECKED(expectNoDialog());

    QTRY_COMPARE(toast(), message);
    QCOMPARE(state()->showAdult(), adultAfter);
    // The switch has to follow the state and not its own click: after a wrong or cancelled PIN it
    // stands at off again.
    QCOMPARE(toggle->property("checked").toBool(), adultAfter);
    QCOMPARE(state()->hasPin(), !storedPin.isEmpty());
}

void TestParental::managePin_data()
{
    QTest::addColumn<QString>("current"); // empty: "Vazgeç"
    QTest::addColumn<QString>("choice"); // object name of the chosen button; empty: Escape
    QTest::addColumn<QString>("newPin"); // for a change
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("pinAfter"); // empty: none stored

    // managePin() stores the same literal. The two must stay equal, as rows using it count as the
    // right PIN.
    const QString pin = u"1357"_s;
    QTest::addRow("current PIN cancelled") << QString() << QString() << QString() << QString() << pin;
    QTest::addRow("wrong current PIN") << u"7531"_s << QString() << QString() << wrongPin << pin;
    // The current PIN is right, but the choice is closed with Escape, so nothing changes and
    // nothing is reported.
    QTest::addRow("choice dismissed") << pin << QString() << QString() << QString() << pin;
    QTest::addRow("remove") << pin << u"removePinButton"_s << QString() << removed << QString();
    QTest::addRow("change") << pin << u"changePinButton"_s << u"9090"_s << created << u"9090"_s;
}

void TestParental::managePin()
{
    QFETCH(QString, current);
    QFETCH(QString, choice);
    QFETCH(QString, newPin);
    QFETCH(QString, message);
    QFETCH(QString, pinAfter);
    const QString pin = u"1357"_s;
    // Decides whether the choice dialog is expected; a wrong or cancelled PIN has to end the flow
    // before it.
    const bool right = current == pin;

    awaitTask(state()->setPin(pin));
    QQuickItem* row = tile();
    QVERIFY(row);
    QTRY_COMPARE(row->property("title").toString(), u"Aile PIN'i açık"_s);

    CHECKED(click(row));
    CHECKED(expectPinDialog(u"Mevcut PIN"_s, u"Devam etmek için şu anki PIN'i gir."_s));
    CHECKED(answerPin(current));
    if (right) {
        QTRY_VERIFY(findVisible(scene(), u"pinChoiceContent"_s));
        QVERIFY(findText(scene(), u"Aile PIN'i"_s));
        QQuickItem* change = findVisible(scene(), u"changePinButton"_s);
        QQuickItem* remove = findVisible(scene(), u"removePinButton"_s);
        QVERIFY(change && remove);
        QCOMPARE(change->property("text").toString(), u"PIN'i değiştir"_s);
        QCOMPARE(remove->property("text").toString(), u"PIN'i kaldır"_s);
        QImage dialog;
        // The grab is repeated until the red is drawn, and that picture is kept for the checks
        // below.
        QTRY_VERIFY(
            countNear((dialog = m_view->grabWindow()), sceneRect(remove), errorColour.rgb(), 24) > 10);
        QVERIFY(saveScreenshot(dialog, u"parental_pin_choice.png"_s));
        QVERIFY2(
            countNear(dialog, sceneRect(remove), errorColour.rgb(), 24) > 10, "removing is drawn in red");
        QVERIFY2(countNear(dialog, sceneRect(change), errorColour.rgb(), 24) == 0, "changing is not red");

        if (choice.isEmpty())
            QTest::keyClick(m_view.get(), Qt::Key_Escape);
        else
            CHECKED(click(findVisible(scene(), choice)));
        // The choice has to be closed before the next PIN dialog is examined.
        QTRY_VERIFY(!findVisible(scene(), u"pinChoiceContent"_s));
        // Set for a change alone, which goes through the same two dialogs as creating a PIN.
        if (!newPin.isEmpty()) {
            CHECKED(expectPinDialog(u"Yeni PIN"_s, u"4 haneli bir PIN belirle."_s));
            CHECKED(answerPin(newPin));
            CHECKED(expectPinDialog(u"PIN'i tekrar gir"_s, QString()));
            CHECKED(answerPin(newPin));
        }
    }
    CHECKED(expectNoDialog());

    QTRY_COMPARE(toast(), message);
    QCOMPARE(state()->hasPin(), !pinAfter.isEmpty());
    if (!pinAfter.isEmpty()) {
        QVERIFY(pinMatches(pinAfter));
        // After the change to 9090 the old 1357 must be refused; in the rows that change nothing
        // it must still match.
        QCOMPARE(pinMatches(pin), pinAfter == pin);
        return;
    }
    // Without a PIN, adult content goes on without a dialog.
    QCOMPARE(row->property("title").toString(), u"Aile PIN'i oluştur"_s);
    // A click alone has to be enough now. If the removal had left the lock behind, a PIN dialog
    // would open here.
    CHECKED(click(findItem(m_page, u"adultSwitch"_s)));
    CHECKED(expectNoDialog());
    QCOMPARE(state()->showAdult(), true);
}

void TestParental::hiddenPageHearsNothing_data()
{
    QTest::addColumn<QString>("storedPin"); // empty: none
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QStringList>("pins"); // the last one is entered after the page was hidden
    QTest::addColumn<bool>("pinAfter");

    QTest::addRow("wrong PIN for the adult switch")
        << u"2468"_s << u"adultSwitch"_s << QStringList { u"1111"_s } << true;
    // The two entries match, so on a visible page this PIN would be stored. The first is answered
    // before hiding, the second after.
    QTest::addRow("second PIN of a new one")
        << QString() << u"pinTile"_s << QStringList { u"1234"_s, u"1234"_s } << false;
    QTest::addRow("wrong current PIN") << u"2468"_s << u"pinTile"_s << QStringList { u"1111"_s } << true;
}

// A page left while its PIN dialog was open is told nothing, and a new PIN
// is not stored for it.
void TestParental::hiddenPageHearsNothing()
{
    QFETCH(QString, storedPin);
    QFETCH(QString, opener);
    QFETCH(QStringList, pins);
    QFETCH(bool, pinAfter);

    if (!storedPin.isEmpty())
        awaitTask(state()->setPin(storedPin));
    CHECKED(click(findItem(m_page, opener)));
    // Held back from the loop, which answers the earlier dialogs while the page is still visible.
    const QString last = pins.takeLast();
    for (const QString& pin : std::as_const(pins))
        CHECKED(answerPin(pin));
    QTRY_VERIFY(pinField());
    QTRY_VERIFY(pinField()->hasActiveFocus());
    typeText(m_view.get(), last);

    // Hidden between typing and Enter, so the answer arrives when the page is no longer shown.
    m_page->setVisible(false);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTRY_VERIFY(!pinField());
    // The check or store started by the answer ends while the page is hidden.
    QTRY_VERIFY(!flowsBusy());
    // Shown again before the checks, so a dialog that belongs to the page would be seen.
    m_page->setVisible(true);

    // init() emptied the toast, so an empty text means that nothing was reported.
    QCOMPARE(toast(), QString());
    QVERIFY(!findVisible(scene(), u"pinChoiceContent"_s));
    QCOMPARE(state()->hasPin(), pinAfter);
    QCOMPARE(state()->showAdult(), false);
}

void TestParental::unstoredPinIsNotReportedDone_data()
{
    QTest::addColumn<bool>("removing");
    QTest::addRow("creating") << false;
    QTest::addRow("removing") << true;
}

// A preferences file that cannot be written: the user hears that the PIN
// could not be stored, never that it was created or removed.
void TestParental::unstoredPinIsNotReportedDone()
{
    QFETCH(bool, removing);
    const QString pin = u"4321"_s;
    // The PIN to be removed is stored while the file can still be written.
    if (removing)
        awaitTask(state()->setPin(pin));
    // Creating a PIN normally switches this off. The last check needs it on, to see that a failed
    // store leaves it alone.
    state()->setShowAdult(true);

    // A directory where the file was: even root cannot write it.
    const QString file = m_dir.filePath(u"prefs.ini"_s);
    // A store of the preferences still under way may write the file again
    // between the two steps: then both are tried again.
    const auto replaced = [&file] {
        if (QFileInfo(file).isDir())
            return true;
        // The result is ignored, because the file may already be gone. If it came back in between,
        // mkdir fails and the surrounding QTRY tries again.
        QFile::remove(file);
        return QDir().mkdir(file);
    };
    QTRY_VERIFY(replaced());
    // Runs on each way out, failed checks included. A directory left behind would block the stores
    // of later tests, which use the same file.
    const auto restore = qScopeGuard([&] { QDir().rmdir(file); });

    CHECKED(click(tile()));
    // Removing asks for the current PIN once and then for a choice; creating asks for the new PIN
    // twice.
    if (removing) {
        CHECKED(answerPin(pin));
        QTRY_VERIFY(findVisible(scene(), u"pinChoiceContent"_s));
        CHECKED(click(findVisible(scene(), u"removePinButton"_s)));
    } else {
        CHECKED(answerPin(pin));
        CHECKED(answerPin(pin));
    }
    CHECKED(expectNoDialog());
    // One message serves both rows, and it replaces the texts for a created or removed PIN.
    QTRY_COMPARE(toast(), u"PIN kaydedilemedi."_s);
    QCOMPARE(state()->showAdult(), true);
}

void TestParental::listProblemView_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("iconName");
    QTest::addColumn<QColor>("iconColour");
    QTest::addColumn<QColor>("circleColour");
    QTest::addColumn<QString>("playlistsText");
    // The name of the page property that counts the presses of this view's retry button.
    QTest::addColumn<QByteArray>("retries");

    QTest::addRow("expired") << u"expiredProblem"_s << u"Liste hesabının süresi dolmuş"_s
                             << u"Sağlayıcı hesabının süresi dolmuş."_s << u"event_busy"_s << errorColour
                             << QColor(u"#DC2626"_s) << u"Listeleri yönet"_s << QByteArray("expiredRetries");
    QTest::addRow("failed") << u"failedProblem"_s << u"Liste yüklenemedi"_s << u"Sunucuya bağlanılamadı."_s
                            << u"cloud_off"_s << secondaryText << secondaryText << u"Listeler"_s
                            << QByteArray("failedRetries");
}

void TestParental::listProblemView()
{
    QFETCH(QString, view);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, iconName);
    QFETCH(QColor, iconColour);
    QFETCH(QColor, circleColour);
    QFETCH(QString, playlistsText);
    QFETCH(QByteArray, retries);

    QQuickItem* problem = findItem(m_page, view);
    QVERIFY(problem);
    QQuickItem* shownTitle = findItem(problem, u"problemTitle"_s);
    QQuickItem* shownMessage = findItem(problem, u"problemMessage"_s);
    QQuickItem* circle = findItem(problem, u"problemCircle"_s);
    QQuickItem* icon = findItem(problem, u"problemIcon"_s);
    QQuickItem* playlists = findItem(problem, u"problemPlaylistsButton"_s);
    QQuickItem* retry = findItem(problem, u"problemRetryButton"_s);
    // All parts are checked before the first is used, since findItem gives null for a missing one.
    QVERIFY(shownTitle && shownMessage && circle && icon && playlists && retry);

    QCOMPARE(shownTitle->property("text").toString(), title);
    QCOMPARE(shownMessage->property("text").toString(), message);
    QCOMPARE(icon->property("name").toString(), iconName);
    QCOMPARE(icon->property("color").value<QColor>(), iconColour);
    QCOMPARE(icon->property("size").toInt(), 30);
    QCOMPARE(circle->width(), 64.0);
    QCOMPARE(playlists->property("text").toString(), playlistsText);
    QCOMPARE(playlists->property("iconName").toString(), u"playlist_play"_s);
    QCOMPARE(retry->property("text").toString(), u"Tekrar dene"_s);
    QCOMPARE(retry->property("iconName").toString(), u"refresh"_s);

    // Circle, icon, title, message and buttons stack downwards, centred.
    const QRect circleArea = sceneRect(circle);
    const QRect titleArea = sceneRect(shownTitle);
    const QRect messageArea = sceneRect(shownMessage);
    QVERIFY(circleArea.bottom() < titleArea.top());
    QVERIFY(titleArea.bottom() < messageArea.top());
    QVERIFY(messageArea.bottom() < sceneRect(playlists).top());
    QCOMPARE(sceneRect(playlists).top(), sceneRect(retry).top());
    const int middle = sceneRect(problem).center().x();
    // One pixel of difference is allowed for rounding to whole pixels.
    QVERIFY(qAbs(circleArea.center().x() - middle) <= 1);
    // The buttons are centred as a pair: the middle lies between the left edge of the first and
    // the right edge of the second.
    QVERIFY(qAbs((sceneRect(playlists).left() + sceneRect(retry).right()) / 2 - middle) <= 1);

    const QImage page = m_view->grabWindow();
    QVERIFY(saveScreenshot(page, u"parental_list_problem.png"_s));
    // Inside the circle, left of the icon: the colour at 12 % over the page.
    const QRgb fill = page.pixel(circleArea.left() + 8, circleArea.center().y());
    // The circle is 64 wide and the icon 30, so a centred icon starts at 17 and the column at 8
    // shows plain fill. For #DC2626 at 12 % the expected pixel is (36, 14, 18), with 2 allowed for
    // rounding.
    QVERIFY2(countNear(page, QRect(circleArea.left() + 8, circleArea.center().y(), 1, 1),
                 overPage(circleColour, 0.12), 2)
            == 1,
        qPrintable(u"circle pixel %1"_s.arg(QColor(fill).name())));
    QVERIFY2(countNear(page, sceneRect(icon), iconColour.rgb(), 24) > 20, "the icon is drawn in its colour");

    // Compared with the earlier count and not with 0, because the page lives on through all tests.
    const int before = m_page->property(retries.constData()).toInt();
    CHECKED(click(retry));
    QCOMPARE(m_page->property(retries.constData()).toInt(), before + 1);
    // Retrying must not open or close a page.
    QCOMPARE(navigation()->property("depth").toInt(), 2);
}

// The message comes from a server: markup in it is shown as it is.
void TestParental::problemMessageStaysText()
{
    QQuickItem* problem = findItem(m_page, u"failedProblem"_s);
    QVERIFY(problem);
    const QString before = problem->property("message").toString();
    // The page is shared, so the original message is put back even when the check fails;
    // listProblemView() compares it.
    const auto restore = qScopeGuard([&] { problem->setProperty("message", before); });
    problem->setProperty("message", orvia::testing::markupText);
    orvia::testing::verifyShownLiterally(findItem(problem, u"problemMessage"_s), orvia::testing::markupText);
}

void TestParental::playlistsButtonOpensThePlaylists_data()
{
    QTest::addColumn<QString>("view");
    QTest::addRow("expired") << u"expiredProblem"_s;
    QTest::addRow("failed") << u"failedProblem"_s;
}

void TestParental::playlistsButtonOpensThePlaylists()
{
    QFETCH(QString, view);
    QQuickItem* stack = navigation();
    QQuickItem* problem = findItem(m_page, view);
    QVERIFY(problem);
    CHECKED(click(findItem(problem, u"problemPlaylistsButton"_s)));

    // The playlists screen goes on top of the test page, which stays below it, so problem remains
    // valid for the checks after closing.
    QTRY_COMPARE(stack->property("depth").toInt(), 3);
    QQuickItem* top = stack->property("currentItem").value<QQuickItem*>();
    QVERIFY(top);
    QCOMPARE(top->objectName(), u"playlistsScreen"_s);
    QCOMPARE(top->property("firstRun").toBool(), false);

    // Closed through the application's own Navigation object, evaluated in the page's context, and
    // not by changing the stack from here.
    QQmlExpression close(qmlContext(m_page), m_page, u"Navigation.close(Navigation.stack.currentItem)"_s);
    QCOMPARE(close.evaluate().toBool(), true);
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QCOMPARE(stack->property("currentItem").value<QQuickItem*>(), m_page);
    QTRY_VERIFY(problem->isVisible());
    // Waits for the stack's transition to end, so the next test does not click on a page that is
    // still moving.
    QTRY_VERIFY(!stack->property("busy").toBool());
}

ORVIA_WINDOW_TEST_MAIN(TestParental)

#include "test_parental.moc"
