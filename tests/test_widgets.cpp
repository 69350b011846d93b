/*
 * Drives QML controls in a real window with synthetic key and pointer events, then compares their
 * properties, signal counts and grabbed pixels with expected values. One window is built in
 * initTestCase and shared by the test functions, so init brings its size, activation and focus
 * back to a known state before each function and data row. Items are found by object name, and
 * tabTo reaches them with real Tab presses, which also put the window in keyboard mode. Properties
 * are read by name through the meta-object system, so the tests need no C++ type for the controls.
 * State that init does not cover, such as a chosen segment or a typed text, is put back by the
 * test that needs to.
 */
#include "focus_mode.h"
#include "support/quick_support.h"

#include <QColor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace orvia;
using namespace Qt::StringLiterals;
using orvia::testing::clickCentre;
using orvia::testing::findItem;
using orvia::testing::findText;
using orvia::testing::saveScreenshot;
using orvia::testing::sceneCentre;
using orvia::testing::sceneRect;
using orvia::testing::typeText;

namespace {

// These are compared exactly, with border properties and with pixels from a grabbed window, so a
// change of the page's colours has to be made here too.
const QColor accent(0xFB, 0xBF, 0x24);
const QColor white(0xFF, 0xFF, 0xFF);
const QColor outline(0x2A, 0x2A, 0x35);
const QColor transparent(Qt::transparent);

// Drops the alpha byte so that the result can be compared with a grabbed pixel masked in the same
// way: accent.rgb() is 0xFFFBBF24 and becomes 0xFBBF24.
QRgb rgb(const QColor& colour)
{
    return colour.rgb() & 0xFFFFFF;
}

} // namespace

// The shared controls on a gallery page in a real window: Tab order, focus
// borders, activation on key-down, the focus ring, the width breakpoint,
// section captions, text fields and their focus, the confirmation dialog and
// the icon font.
class TestWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each test function, and for data-driven tests before each row.
    void init();
    void galleryScreenshots();
    void tabVisitsEveryControlInOrder();
    void tabbingShowsTheFocusBorder_data();
    void tabbingShowsTheFocusBorder();
    void keysActivateOnKeyDownOnly_data();
    void keysActivateOnKeyDownOnly();
    void pointerClicks_data();
    void pointerClicks();
    void focusRingShowsOnlyForKeyboardFocus();
    void focusRingFollowsTheArrowKeysInAList();
    void toolTipWaitsHalfASecond();
    void breakpointSwitchesAt900_data();
    void breakpointSwitchesAt900();
    void sectionLabelCapitalsIgnoreTheLocale_data();
    void sectionLabelCapitalsIgnoreTheLocale();
    void segmentArrowKeysStayInside();
    void textFieldKeepsItsTextInStep();
    void fieldFocusAfterTheWrapperIsGone_data();
    void fieldFocusAfterTheWrapperIsGone();
    void confirmDialogAnswersOnce_data();
    void confirmDialogAnswersOnce();
    void menuEntryChosenOnKeyDown();
    void itemMenuAsPopupAndSheet();
    void bottomSheetSitsAtTheBottom_data();
    void bottomSheetSitsAtTheBottom();
    void iconsAreSingleGlyphs_data();
    void iconsAreSingleGlyphs();

private:
    QQuickItem* item(const QString& name) const;
    // The item that takes focus for a control: a text field's TextField, else the control.
    QQuickItem* focusTarget(const QString& name) const;
    QQuickItem* borderOf(const QString& name) const;
    bool tabTo(QQuickItem* target, int limit = 40);
    QVariant evaluate(QObject* scope, const QString& expression);
    void resetFocus();

    // Shared by the test functions, so a property changed on the page stays changed for the tests
    // that run later.
    std::unique_ptr<QQuickView> m_view;
};

QQuickItem* TestWidgets::item(const QString& name) const
{
    return findItem(m_view->rootObject(), name);
}

QQuickItem* TestWidgets::focusTarget(const QString& name) const
{
    QQuickItem* control = item(name);
    if (!control)
        return nullptr;
    // A text field's wrapper exposes its inner field through fieldFocus. On a control without that
    // property the QVariant is invalid and converts to a null pointer, so the control itself is
    // returned.
    if (auto* field = control->property("fieldFocus").value<QQuickItem*>())
        return field;
    return control;
}

// Finds the item whose border property shows focus. Going through focusTarget means that for a
// text field this is the background of the inner field, not of the wrapper. The segmented control
// draws its border on a separately named frame.
QQuickItem* TestWidgets::borderOf(const QString& name) const
{
    if (name == QLatin1String("segmented"))
        return item(QStringLiteral("segmentedFrame"));
    QQuickItem* target = focusTarget(name);
    return target ? target->property("background").value<QQuickItem*>() : nullptr;
}

// Presses Tab until the target has focus, at most limit times, and tells whether it got there. The
// target must not be null. The default of 40 is two rounds of the gallery's 20 Tab stops. If the
// target has focus already, no key is sent and keyboard mode stays as it was, which is why init
// clears the focus first.
bool TestWidgets::tabTo(QQuickItem* target, int limit)
{
    for (int i = 0; i < limit && !target->hasActiveFocus(); ++i)
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
    return target->hasActiveFocus();
}

// Runs a QML expression with scope as its scope object, so the object's own functions can be
// called by bare name. After an error the message is logged and an invalid value comes back, which
// toBool() turns into false, so a check on the result fails.
QVariant TestWidgets::evaluate(QObject* scope, const QString& expression)
{
    QQmlExpression script(m_view->engine()->rootContext(), scope, expression);
    const QVariant value = script.evaluate();
    if (script.hasError())
        qWarning() << script.error().toString();
    return value;
}

// The loop is bounded, so an item that keeps its focus cannot hang the run. Tests that start with
// a Tab rely on this to enter the page at its first control.
void TestWidgets::resetFocus()
{
    // Clears focus scope by scope up to the window's root item, so that the
    // next Tab starts at the top of the page.
    for (int i = 0; i < 20; ++i) {
        // Once an item inside a focus scope gives up focus, the scope around it becomes the active
        // focus item, so each pass climbs one level.
        QQuickItem* focused = m_view->activeFocusItem();
        if (!focused || focused == m_view->contentItem())
            break;
        focused->setFocus(false);
    }
    // Keyboard mode lives in a single shared instance and would otherwise carry over from the last
    // test's Tab presses, while tests such as the focus ring's expect to begin without a visible
    // ring.
    FocusMode::instance()->setKeyboard(false);
}

void TestWidgets::initTestCase()
{
    m_view = std::make_unique<QQuickView>();
    // The import path has to be set before setSource, because the page's imports are resolved
    // while it loads.
    m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
    // The page follows the window's size, which lets tests change the page width by resizing the
    // window.
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(1280, 800);
    // ORVIA_WIDGET_PAGES is a string literal joined to the file name at compile time. The file is
    // local, so it is loaded at once and the status can be checked on the next line.
    m_view->setSource(QUrl::fromLocalFile(QStringLiteral(ORVIA_WIDGET_PAGES "/Gallery.qml")));
    QCOMPARE(m_view->status(), QQuickView::Ready);
    m_view->show();
    m_view->requestActivate();
    // Items report active focus only in an active window, so the focus checks depend on this wait.
    // A failure here makes Qt Test skip the test functions.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

void TestWidgets::init()
{
    // Another window may have taken activation in between, as the one in
    // focusRingFollowsTheArrowKeysInAList does.
    if (!m_view->isActive()) {
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }
    // The breakpoint and bottom sheet tests leave the window at other widths, for example 600. The
    // page gets its new width some time after the resize, hence the wait.
    if (m_view->size() != QSize(1280, 800)) {
        m_view->resize(1280, 800);
        QTRY_COMPARE(m_view->rootObject()->width(), 1280.0);
    }
    resetFocus();
}

void TestWidgets::galleryScreenshots()
{
    // The busy button's progress circle is painted for the frame after its first.
    QQuickItem* busy = item(QStringLiteral("busyButton"));
    QVERIFY(busy);
    QVERIFY(findItem(busy, QStringLiteral("busyIndicator")));
    // The part of the button where the progress circle is looked for: 26 by 24 pixels, starting 16
    // right of and 14 below its top left corner. A pixel counts as dark when its red is under
    // 0x80; the accent colour has a red of 0xFB and does not count.
    const QRect lead(sceneRect(busy).topLeft() + QPoint(16, 14), QSize(26, 24));
    const auto darkPixels = [&](const QImage& image) {
        return orvia::testing::countMatching(image, lead, [](QRgb pixel) { return qRed(pixel) < 0x80; });
    };
    QImage page;
    // The comma expression grabs a new image on each retry and then counts in it, so page ends up
    // holding the frame that passed. The outer brackets keep the comma from splitting the macro's
    // arguments. No control has keyboard focus yet, so this image also serves as the unfocused
    // state below.
    QTRY_VERIFY2(
        (page = m_view->grabWindow(), darkPixels(page) > 20), "the busy button shows its progress circle");
    QVERIFY(saveScreenshot(page, QStringLiteral("widgets_gallery.png")));

    QQuickItem* button = item(QStringLiteral("filledButton"));
    QVERIFY(tabTo(button));
    const QImage focused = m_view->grabWindow();
    QVERIFY(saveScreenshot(focused, QStringLiteral("widgets_gallery_focused.png")));

    // Scene coordinates are used directly as image positions, which holds at a device pixel ratio
    // of 1. The 3 pixel focus border covers columns left to left + 2, so left + 1 hits its middle
    // and left + 5 lies in the fill behind it.
    const QRect area = sceneRect(button);
    QCOMPARE(page.pixel(area.left() + 1, area.center().y()) & 0xFFFFFF, rgb(accent));
    QCOMPARE(focused.pixel(area.left() + 1, area.center().y()) & 0xFFFFFF, rgb(white));
    QCOMPARE(focused.pixel(area.center().x(), area.bottom() - 1) & 0xFFFFFF, rgb(white));
    QCOMPARE(focused.pixel(area.left() + 5, area.center().y()) & 0xFFFFFF, rgb(accent));
}

void TestWidgets::tabVisitsEveryControlInOrder()
{
    // backButton stands at both ends to show that Tab wraps round after the 20th stop. The page's
    // disabledRow is left out on purpose: a stop there would be recorded as "?" and the lists
    // would differ.
    const QStringList order { QStringLiteral("backButton"), QStringLiteral("refreshButton"),
        QStringLiteral("filledButton"), QStringLiteral("busyButton"), QStringLiteral("outlinedButton"),
        QStringLiteral("textButton"), QStringLiteral("destructiveButton"), QStringLiteral("iconButton"),
        QStringLiteral("segment0"), QStringLiteral("segment1"), QStringLiteral("serverField"),
        QStringLiteral("errorField"), QStringLiteral("listRow"), QStringLiteral("selectedRow"),
        QStringLiteral("ringTile"), QStringLiteral("chip"), QStringLiteral("selectedChip"),
        QStringLiteral("switch"), QStringLiteral("menuButton"), QStringLiteral("loadedField"),
        QStringLiteral("backButton") };
    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QString name = QStringLiteral("?");
        for (const QString& candidate : order) {
            // Goes through focusTarget because in a text field the inner field takes the focus,
            // not the item that bears the name.
            if (focusTarget(candidate) == m_view->activeFocusItem())
                name = candidate;
        }
        visited.append(name);
    }
    QCOMPARE(visited, order);
    QVERIFY(FocusMode::instance()->keyboard());
}

void TestWidgets::tabbingShowsTheFocusBorder_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("focusedWidth");
    QTest::addColumn<QColor>("focusedColour");
    QTest::addColumn<int>("restWidth");
    // Compared only when restWidth is above 0, so rows without a border at rest pass an empty
    // QColor.
    QTest::addColumn<QColor>("restColour");

    // White is expected where the control already shows the accent colour: this button in its
    // fill, the selected chip in its border at rest.
    QTest::addRow("filled button") << u"filledButton"_s << 3 << white << 0 << QColor();
    QTest::addRow("outlined button") << u"outlinedButton"_s << 3 << accent << 1 << outline;
    QTest::addRow("text button") << u"textButton"_s << 3 << accent << 0 << QColor();
    QTest::addRow("destructive text button") << u"destructiveButton"_s << 3 << accent << 0 << QColor();
    QTest::addRow("icon button") << u"iconButton"_s << 3 << accent << 0 << QColor();
    QTest::addRow("top bar back button") << u"backButton"_s << 3 << accent << 0 << QColor();
    QTest::addRow("segmented button") << u"segmented"_s << 3 << accent << 1 << outline;
    // The text field's border stays 1 pixel wide and only its colour tells that it has focus.
    QTest::addRow("text field") << u"serverField"_s << 1 << accent << 1 << outline;
    QTest::addRow("chip") << u"chip"_s << 3 << accent << 1 << outline;
    QTest::addRow("selected chip") << u"selectedChip"_s << 3 << white << 1 << accent;
}

void TestWidgets::tabbingShowsTheFocusBorder()
{
    QFETCH(QString, control);
    QFETCH(int, focusedWidth);
    QFETCH(QColor, focusedColour);
    QFETCH(int, restWidth);
    QFETCH(QColor, restColour);

    QQuickItem* border = borderOf(control);
    QVERIFY(border);
    // border is a grouped property, so it is read as an object with a width and a colour of its
    // own. The lambdas read it anew on each call and follow the changes during the test.
    const auto width
        = [&] { return border->property("border").value<QObject*>()->property("width").toInt(); };
    const auto colour
        = [&] { return border->property("border").value<QObject*>()->property("color").value<QColor>(); };
    QCOMPARE(width(), restWidth);
    if (restWidth > 0)
        QCOMPARE(colour(), restColour);

    // For the segmented control the target is the whole control. A focus scope reports active
    // focus while an item inside it has the focus, so tabTo stops at the first segment.
    QVERIFY(tabTo(focusTarget(control)));
    QCOMPARE(width(), focusedWidth);
    QCOMPARE(colour(), focusedColour);

    // A 1 pixel border covers only the column at left, so the probe at left + 1 would miss it. The
    // pointer step below is also limited to the controls with the wide border.
    if (focusedWidth == 3) {
        const QImage shot = m_view->grabWindow();
        const QRect area = sceneRect(border);
        QCOMPARE(shot.pixel(area.left() + 1, area.center().y()) & 0xFFFFFF, rgb(focusedColour));

        // A pointer press ends keyboard mode: the control keeps focus, the border goes.
        QQuickItem* target = focusTarget(control);
        clickCentre(target);
        QVERIFY(target->hasActiveFocus());
        QCOMPARE(width(), restWidth);
    }

    // Moving on takes the border with it.
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    // The segmented control holds two Tab stops, so the first Tab only moves from segment0 to
    // segment1 and the frame keeps its border. The second one leaves the control.
    if (control == QLatin1String("segmented"))
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QCOMPARE(width(), restWidth);
}

void TestWidgets::keysActivateOnKeyDownOnly_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");

    QTest::addRow("filled, Return") << u"filledButton"_s << int(Qt::Key_Return) << 1;
    QTest::addRow("filled, keypad Enter") << u"filledButton"_s << int(Qt::Key_Enter) << 1;
    QTest::addRow("filled, Space") << u"filledButton"_s << int(Qt::Key_Space) << 1;
    // Rows with 0 clicks prove the negative case: a key that does not activate, or a busy button
    // that takes focus but ignores Return.
    QTest::addRow("filled, letter") << u"filledButton"_s << int(Qt::Key_A) << 0;
    QTest::addRow("busy filled, Return") << u"busyButton"_s << int(Qt::Key_Return) << 0;
    QTest::addRow("outlined, Return") << u"outlinedButton"_s << int(Qt::Key_Return) << 1;
    QTest::addRow("outlined, Space") << u"outlinedButton"_s << int(Qt::Key_Space) << 1;
    QTest::addRow("text, Return") << u"textButton"_s << int(Qt::Key_Return) << 1;
    QTest::addRow("icon, Return") << u"iconButton"_s << int(Qt::Key_Return) << 1;
    QTest::addRow("segment, Return") << u"segment1"_s << int(Qt::Key_Return) << 1;
    QTest::addRow("list row, Return") << u"listRow"_s << int(Qt::Key_Return) << 1;
    QTest::addRow("ring tile, Enter") << u"ringTile"_s << int(Qt::Key_Enter) << 1;
    QTest::addRow("chip, Return") << u"chip"_s << int(Qt::Key_Return) << 1;
    QTest::addRow("switch, Space") << u"switch"_s << int(Qt::Key_Space) << 1;
    QTest::addRow("switch, Return") << u"switch"_s << int(Qt::Key_Return) << 1;
}

void TestWidgets::keysActivateOnKeyDownOnly()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, clicks);

    QQuickItem* target = item(control);
    QVERIFY(target);
    QVERIFY(tabTo(target));
    // The signal is named by string because the controls are known here only as QQuickItem, which
    // has no clicked signal to take a pointer to.
    QSignalSpy clicked(target, SIGNAL(clicked()));
    // Controls without a checked property give an invalid value, which reads as false. It is used
    // again only for checkable ones.
    const bool wasChecked = target->property("checked").toBool();
    // The keypad's Enter arrives from a real keyboard with the keypad modifier set, so the press,
    // the repeat and the release carry it too.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;

    QTest::keyPress(m_view.get(), Qt::Key(key), modifiers);
    QCOMPARE(clicked.count(), clicks);
    // A held key repeats its press: still one click.
    QKeyEvent repeat(QEvent::KeyPress, key, modifiers, QString(), true);
    QGuiApplication::sendEvent(m_view.get(), &repeat);
    QCOMPARE(clicked.count(), clicks);
    QTest::keyRelease(m_view.get(), Qt::Key(key), modifiers);
    // Lets queued work run before the last count, so that a second click arriving late would still
    // be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), clicks);
    if (target->property("checkable").toBool()) {
        QVERIFY2(target->property("checked").toBool() != wasChecked, "toggled once, on the press");
        // Put back because the window is shared: the next row on the same switch, and later tests,
        // find it as it was.
        target->setProperty("checked", wasChecked);
    }

    if (control == QLatin1String("segment1")) {
        QQuickItem* segmented = item(QStringLiteral("segmented"));
        QCOMPARE(segmented->property("currentIndex").toInt(), 1);
        // segmentArrowKeysStayInside expects index 0 to be current, so the choice made here is
        // undone.
        segmented->setProperty("currentIndex", 0);
    }
}

void TestWidgets::pointerClicks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("clicks");

    QTest::addRow("filled button") << u"filledButton"_s << 1;
    QTest::addRow("busy filled button") << u"busyButton"_s << 0;
    QTest::addRow("list row") << u"listRow"_s << 1;
    QTest::addRow("disabled list row") << u"disabledRow"_s << 0;
    QTest::addRow("switch") << u"switch"_s << 1;
}

void TestWidgets::pointerClicks()
{
    QFETCH(QString, control);
    QFETCH(int, clicks);

    QQuickItem* target = item(control);
    QVERIFY(target);
    QSignalSpy clicked(target, SIGNAL(clicked()));
    // The clicks are checked straight after this, without a wait, so an accepted click has to
    // raise its signal while the event is being handled.
    clickCentre(target);
    QCOMPARE(clicked.count(), clicks);
}

void TestWidgets::focusRingShowsOnlyForKeyboardFocus()
{
    QQuickItem* ring = item(QStringLiteral("ring"));
    QQuickItem* tile = item(QStringLiteral("ringTile"));
    QQuickItem* frame = item(QStringLiteral("focusRingFrame"));
    QQuickItem* border = item(QStringLiteral("focusRingBorder"));
    auto* animation = m_view->rootObject()->findChild<QObject*>(QStringLiteral("focusRingScaleAnimation"));
    QVERIFY(ring && tile && frame && border && animation);
    QCOMPARE(animation->property("duration").toInt(), 120);
    QCOMPARE(animation->property("easing").value<QEasingCurve>().type(), QEasingCurve::Linear);
    const auto borderColour
        = [&] { return border->property("border").value<QObject*>()->property("color").value<QColor>(); };
    // At rest the ring's border keeps its 3 pixel width and is hidden by an alpha of 0, so showing
    // it changes the colour and not the border's geometry.
    QCOMPARE(borderColour().alpha(), 0);
    QCOMPARE(border->property("border").value<QObject*>()->property("width").toInt(), 3);
    QCOMPARE(border->property("radius").toReal(), 13.0);
    QVERIFY2(!ring->property("activeFocusOnTab").toBool(), "the ring is no Tab stop");

    QVERIFY(tabTo(tile));
    QVERIFY(ring->property("focused").toBool());
    QCOMPARE(borderColour(), accent);
    // Has to be checked directly after the Tab. The animation lasts 120 milliseconds, so a wait
    // placed before this line could let it finish.
    QVERIFY2(animation->property("running").toBool(), "the growth is animated");
    QTRY_COMPARE(frame->scale(), 1.06);
    // Only the frame inside grows; the ring item itself keeps scale 1.
    QCOMPARE(ring->scale(), 1.0);
    const QImage grown = m_view->grabWindow();
    QVERIFY(saveScreenshot(grown, QStringLiteral("widgets_focus_ring.png")));
    const QRect area = sceneRect(border);
    QCOMPARE(grown.pixel(area.left() + 1, area.center().y()) & 0xFFFFFF, rgb(accent));

    // A pointer press ends keyboard mode: the ring goes although the tile keeps focus.
    clickCentre(tile);
    QVERIFY(tile->hasActiveFocus());
    QVERIFY(!ring->property("focused").toBool());
    QCOMPARE(borderColour().alpha(), 0);
    QTRY_COMPARE(frame->scale(), 1.0);

    // Keyboard focus back on the tile, then elsewhere.
    QTest::keyClick(m_view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QVERIFY(tile->hasActiveFocus());
    QTRY_COMPARE(frame->scale(), 1.06);
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QVERIFY(!ring->property("focused").toBool());
    QTRY_COMPARE(frame->scale(), 1.0);
}

// Uses its own window because it loads another page. init makes the shared window active again
// before the next test.
void TestWidgets::focusRingFollowsTheArrowKeysInAList()
{
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setSource(QUrl::fromLocalFile(QStringLiteral(ORVIA_WIDGET_PAGES "/RingList.qml")));
    QCOMPARE(view.status(), QQuickView::Ready);
    view.show();
    view.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    const auto ring
        = [&](int index) { return findItem(view.rootObject(), QStringLiteral("ring%1").arg(index)); };
    // Collects the indexes from 0 to 3 whose ring is shown, so comparing with a list of one also
    // proves that no other row in that range still shows its ring. Rows without an item are passed
    // over.
    const auto ringed = [&] {
        QList<int> shown;
        for (int i = 0; i < 4; ++i) {
            if (ring(i) && ring(i)->property("focused").toBool())
                shown.append(i);
        }
        return shown;
    };
    // The row must exist, since neither the ring nor its border is checked for null here.
    const auto ringColour = [&](int index) {
        QQuickItem* border = findItem(ring(index), QStringLiteral("focusRingBorder"));
        return border->property("border").value<QObject*>()->property("color").value<QColor>();
    };

    QTest::keyClick(&view, Qt::Key_Tab);
    QCOMPARE(ringed(), QList<int> { 0 });
    QCOMPARE(ringColour(0), white);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(ringed(), QList<int> { 2 });
    QCOMPARE(ringColour(2), accent);
    QCOMPARE(ringColour(0).alpha(), 0);
    QVERIFY(saveScreenshot(view.grabWindow(), QStringLiteral("widgets_ring_list.png")));

    // The click makes row 1 current without showing a ring. The Down key afterwards moves from
    // there, so the ring appears on row 2; had the click not moved the current row, Down would
    // have gone from 2 to 3.
    clickCentre(ring(1));
    QCOMPARE(view.rootObject()
                 ->findChild<QObject*>(QStringLiteral("channelList"))
                 ->property("currentIndex")
                 .toInt(),
        1);
    QCOMPARE(ringed(), QList<int> {});
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(ringed(), QList<int> { 2 });
}

void TestWidgets::toolTipWaitsHalfASecond()
{
    QQuickItem* button = item(QStringLiteral("iconButton"));
    QVERIFY(button);
    QObject* tip = nullptr;
    // A tooltip is a popup and not a visual item, so it is looked for among the QObject children.
    // inherits() also matches a type that QML derives from the tooltip class.
    for (QObject* child : button->children()) {
        if (child->inherits("QQuickToolTip"))
            tip = child;
    }
    QVERIFY(tip);
    QCOMPARE(tip->property("text").toString(), QStringLiteral("Düzenle"));
    QTest::mouseMove(m_view.get(), sceneCentre(button));
    QVERIFY(button->property("hovered").toBool());
    // Read straight after the pointer arrives, before the delay can run out. Placed after a wait,
    // this check would mean nothing.
    QVERIFY(!tip->property("opened").toBool());
    QTRY_VERIFY(tip->property("opened").toBool());
    // The opening transition fades the tooltip in.
    QTRY_COMPARE(tip->property("opacity").toReal(), 1.0);
    QVERIFY(saveScreenshot(m_view->grabWindow(), QStringLiteral("widgets_tooltip.png")));
    // Takes the pointer off the button, so the tooltip closes and does not cover controls in later
    // tests. visible turns false only after the closing transition, while opened already does when
    // it starts.
    QTest::mouseMove(m_view.get(), QPoint(1270, 790));
    QTRY_VERIFY(!tip->property("visible").toBool());
}

void TestWidgets::breakpointSwitchesAt900_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("expanded");
    // 899 and 900 pin the exact edge, with 900 already counted as expanded. 600 and 1280 lie well
    // to either side.
    QTest::addRow("899 points") << 899 << false;
    QTest::addRow("900 points") << 900 << true;
    QTest::addRow("600 points") << 600 << false;
    QTest::addRow("1280 points") << 1280 << true;
}

void TestWidgets::breakpointSwitchesAt900()
{
    QFETCH(int, width);
    QFETCH(bool, expanded);
    m_view->resize(width, 800);
    // expanded is read only once the page has taken on the new width, as it would otherwise still
    // reflect the old one.
    QTRY_COMPARE(m_view->rootObject()->width(), qreal(width));
    QCOMPARE(m_view->rootObject()->property("expanded").toBool(), expanded);
}

void TestWidgets::sectionLabelCapitalsIgnoreTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::addRow("Turkish locale") << turkish << u"Tüm kategoriler"_s << u"TÜM KATEGORILER"_s;
    QTest::addRow("English locale") << english << u"Tüm kategoriler"_s << u"TÜM KATEGORILER"_s;
    // Both ı and i become a plain I, so the two letters can no longer be told apart in the
    // capitals.
    QTest::addRow("Turkish locale, dotless and dotted i")
        << turkish << u"ılık istasyon"_s << u"ILIK ISTASYON"_s;
    // A dotted capital that is already in the text is kept and not reduced to I.
    QTest::addRow("Turkish locale, already capitals") << turkish << u"İZLE"_s << u"İZLE"_s;
}

void TestWidgets::sectionLabelCapitalsIgnoreTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    // A default-constructed QLocale is the current default, kept here so that it can be put back.
    const QLocale previous;
    QLocale::setDefault(locale);
    QQuickItem* label = item(QStringLiteral("sectionLabel"));
    QVERIFY(label);
    label->setProperty("text", text);
    // The result is stored and compared only after the text and the default locale are put back. A
    // failing QCOMPARE returns from the function at once, and the tests that follow would then run
    // with the wrong locale.
    const QString result = item(QStringLiteral("sectionLabelText"))->property("text").toString();
    label->setProperty("text", u"Tüm kategoriler"_s);
    QLocale::setDefault(previous);
    QCOMPARE(result, shown);
}

void TestWidgets::segmentArrowKeysStayInside()
{
    QQuickItem* first = item(QStringLiteral("segment0"));
    QQuickItem* second = item(QStringLiteral("segment1"));
    QVERIFY(first && second);
    QVERIFY(tabTo(first));
    // Left on the first segment and Right on the last do nothing: focus neither wraps round nor
    // leaves the control.
    QTest::keyClick(m_view.get(), Qt::Key_Left);
    QVERIFY(first->hasActiveFocus());
    QTest::keyClick(m_view.get(), Qt::Key_Right);
    QVERIFY(second->hasActiveFocus());
    QTest::keyClick(m_view.get(), Qt::Key_Right);
    QVERIFY(second->hasActiveFocus());
    // Arrow keys move only the focus. The current segment changes on activation, as
    // keysActivateOnKeyDownOnly checks with Return.
    QCOMPARE(item(QStringLiteral("segmented"))->property("currentIndex").toInt(), 0);
}

void TestWidgets::textFieldKeepsItsTextInStep()
{
    QQuickItem* wrapper = item(QStringLiteral("serverField"));
    QQuickItem* field = focusTarget(QStringLiteral("serverField"));
    // The last condition makes sure that the inner field was found. focusTarget falls back to the
    // wrapper, and then the checks below would compare an object with itself.
    QVERIFY(wrapper && field && field != wrapper);
    QSignalSpy accepted(wrapper, SIGNAL(accepted()));

    wrapper->setProperty("text", u"http://a"_s);
    QCOMPARE(field->property("text").toString(), u"http://a"_s);
    QVERIFY(tabTo(field));
    QTest::keyClick(m_view.get(), Qt::Key_End);
    typeText(m_view.get(), u":80"_s);
    QCOMPARE(wrapper->property("text").toString(), u"http://a:80"_s);
    // Set from outside again after typing: the field still follows.
    wrapper->setProperty("text", u"http://b"_s);
    QCOMPARE(field->property("text").toString(), u"http://b"_s);
    QCOMPARE(field->property("readOnly").toBool(), false);

    // Press and release are sent apart to show that accepted is raised by the press and that the
    // release adds no second one.
    QTest::keyPress(m_view.get(), Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    QTest::keyRelease(m_view.get(), Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    wrapper->setProperty("text", QString());
}

void TestWidgets::fieldFocusAfterTheWrapperIsGone_data()
{
    QTest::addColumn<bool>("outside");
    QTest::addRow("focus given from outside") << true;
    QTest::addRow("focus of the wrapper's own") << false;
}

// Checks who owns the object behind a field's focusNode property: one made by the wrapper ends
// with it, while one handed in from the page survives, goes idle and can serve the next field.
void TestWidgets::fieldFocusAfterTheWrapperIsGone()
{
    QFETCH(bool, outside);
    QQuickItem* page = m_view->rootObject();
    QObject* outsideFocus = page->findChild<QObject*>(QStringLiteral("outsideFocus"));
    QVERIFY(outsideFocus);
    const auto rebuild = [&](bool withOutsideFocus) {
        evaluate(page, QStringLiteral("dropEditable()"));
        // Deletions put off with deleteLater normally wait for the event loop. Sending them now
        // makes sure the old wrapper is gone before a new one is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        evaluate(page,
            withOutsideFocus ? QStringLiteral("buildEditable(true)")
                             : QStringLiteral("buildEditable(false)"));
    };
    // Looks the field up anew on each call, because each rebuild creates another wrapper with
    // another inner field.
    const auto loadedField = [&] {
        auto* wrapper = page->property("editable").value<QQuickItem*>();
        return wrapper ? wrapper->property("fieldFocus").value<QQuickItem*>() : nullptr;
    };
    rebuild(outside);

    QQuickItem* field = loadedField();
    QVERIFY(field);
    // A QPointer turns null when its object is destroyed, which is how the two cases are told
    // apart after the wrapper has gone.
    QPointer<QObject> node = field->property("focusNode").value<QObject*>();
    QVERIFY(node);
    QCOMPARE(node == outsideFocus, outside);

    QVERIFY(evaluate(node, QStringLiteral("requestFocus()")).toBool());
    QVERIFY(field->hasActiveFocus());
    QVERIFY(node->property("hasFocus").toBool());
    typeText(m_view.get(), u"ab"_s);
    QCOMPARE(field->property("text").toString(), u"ab"_s);

    evaluate(page, QStringLiteral("dropEditable()"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!outside) {
        QVERIFY2(node.isNull(), "the wrapper's own focus goes with it");
        // Leaves the page with a field again, since tabVisitsEveryControlInOrder counts
        // loadedField among the Tab stops.
        evaluate(page, QStringLiteral("buildEditable(true)"));
        return;
    }
    QVERIFY2(!node.isNull(), "a focus from outside outlives the wrapper");
    // With no field attached the focus object has no target, reports no focus, and answers a
    // request with false instead of failing.
    QCOMPARE(node->property("target").value<QObject*>(), nullptr);
    QVERIFY(!node->property("hasFocus").toBool());
    QVERIFY(!evaluate(node, QStringLiteral("requestFocus()")).toBool());

    // A new field built with the same focus answers to it.
    evaluate(page, QStringLiteral("buildEditable(true)"));
    // The old pointer belonged to the dropped wrapper and must not be used any more.
    field = loadedField();
    QVERIFY(field);
    QVERIFY(evaluate(node, QStringLiteral("requestFocus()")).toBool());
    QVERIFY(field->hasActiveFocus());
    typeText(m_view.get(), u"c"_s);
    QCOMPARE(field->property("text").toString(), u"c"_s);
}

void TestWidgets::confirmDialogAnswersOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("yes");
    QTest::addRow("confirm button") << u"confirmButton"_s << true;
    QTest::addRow("cancel button") << u"cancelButton"_s << false;
    QTest::addRow("Escape") << u"escape"_s << false;
    QTest::addRow("press outside") << u"outside"_s << false;
    QTest::addRow("Tab to confirm, Return") << u"keys"_s << true;
}

void TestWidgets::confirmDialogAnswersOnce()
{
    QFETCH(QString, action);
    QFETCH(bool, yes);

    QObject* dialog = m_view->rootObject()->findChild<QObject*>(QStringLiteral("confirmDialog"));
    QVERIFY(dialog);
    QSignalSpy answered(dialog, SIGNAL(answered(bool)));
    QMetaObject::invokeMethod(dialog, "open");
    // Waits for the opening transition to end, so that keys and clicks meet a dialog that is in
    // place.
    QTRY_VERIFY(dialog->property("opened").toBool());
    auto* popupItem = dialog->property("contentItem").value<QQuickItem*>();
    QVERIFY(popupItem);
    // The open dialog is shown in the window's overlay, outside the page's root item, so item()
    // cannot be used for its buttons. The climb ends at the ancestor directly below the window's
    // content item, and the buttons are searched from there.
    QQuickItem* overlayRoot = popupItem->parentItem();
    while (overlayRoot->parentItem() && overlayRoot->parentItem() != m_view->contentItem())
        overlayRoot = overlayRoot->parentItem();

    if (action == QLatin1String("confirmButton")) {
        QVERIFY(saveScreenshot(m_view->grabWindow(), QStringLiteral("widgets_confirm_dialog.png")));
        const QRect window(QPoint(0, 0), m_view->size());
        const QPointF centre = popupItem->mapToScene(QPointF(popupItem->width() / 2, 0));
        // Allows for integer rounding: QRect's centre for a width of 1280 is 639, while the middle
        // of a centred dialog is at 640.
        QVERIFY2(qAbs(centre.x() - window.center().x()) <= 2, "the dialog is centred");
    }

    if (action == QLatin1String("escape")) {
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
    } else if (action == QLatin1String("outside")) {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(10, 10));
    } else if (action == QLatin1String("keys")) {
        QQuickItem* confirm = findItem(overlayRoot, QStringLiteral("confirmButton"));
        QVERIFY(confirm);
        // At most six Tabs, so the confirm button has to be reachable within a few steps.
        QVERIFY(tabTo(confirm, 6));
        QTest::keyClick(m_view.get(), Qt::Key_Return);
    } else {
        // For the two button rows the action is the object name of the button to click.
        QQuickItem* button = findItem(overlayRoot, action);
        QVERIFY(button);
        clickCentre(button);
    }
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Gives a second answer, raised during or after closing, the chance to arrive before the count
    // is compared with 1.
    QCoreApplication::processEvents();
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.first().first().toBool(), yes);
}

void TestWidgets::menuEntryChosenOnKeyDown()
{
    QObject* menu = m_view->rootObject()->findChild<QObject*>(QStringLiteral("itemMenu"));
    QObject* favourite = m_view->rootObject()->findChild<QObject*>(QStringLiteral("favouriteEntry"));
    QObject* remove = m_view->rootObject()->findChild<QObject*>(QStringLiteral("deleteEntry"));
    QVERIFY(menu && favourite && remove);
    QSignalSpy favourites(favourite, SIGNAL(triggered()));
    QSignalSpy removals(remove, SIGNAL(triggered()));

    QVERIFY(tabTo(item(QStringLiteral("menuButton"))));
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTRY_VERIFY(menu->property("opened").toBool());
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QTRY_VERIFY(remove->property("highlighted").toBool());
    QVERIFY(saveScreenshot(m_view->grabWindow(), QStringLiteral("widgets_menu.png")));

    // The entry has to trigger on the press, so the count is taken before the release and again
    // once the menu has closed.
    QTest::keyPress(m_view.get(), Qt::Key_Return);
    QCOMPARE(removals.count(), 1);
    QTest::keyRelease(m_view.get(), Qt::Key_Return);
    QTRY_VERIFY(!menu->property("visible").toBool());
    QCOMPARE(removals.count(), 1);
    QCOMPARE(favourites.count(), 0);
}

// The pop-up at the pointer has no title; the sheet has title and subtitle
// and runs the chosen action once it has closed; dismissing runs nothing.
void TestWidgets::itemMenuAsPopupAndSheet()
{
    QObject* menu = m_view->rootObject()->findChild<QObject*>(QStringLiteral("channelMenu"));
    QVERIFY(menu);
    QObject* popup = menu->findChild<QObject*>(QStringLiteral("itemMenuPopup"));
    QObject* sheet = menu->findChild<QObject*>(QStringLiteral("itemMenuSheet"));
    QVERIFY(popup && sheet);
    QQuickItem* anchor = item(QStringLiteral("menuButton"));

    // invokeMethod finds the function by its name and argument types, so the numbers are passed as
    // double to match its parameters. A failed call would show in the wait that follows.
    QMetaObject::invokeMethod(
        menu, "popupAt", Q_ARG(QQuickItem*, anchor), Q_ARG(double, 10), Q_ARG(double, 5));
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* popupContent = popup->property("contentItem").value<QQuickItem*>();
    QVERIFY(!findText(popupContent, QStringLiteral("Trt 1")));
    QVERIFY2(!findText(popupContent, QStringLiteral("Favorilere ekle")), "a hidden action is left out");
    QQuickItem* remove = findText(popupContent, QStringLiteral("Son izlenenlerden kaldır"));
    QVERIFY(remove);
    const QPointF at = anchor->mapToScene(QPointF(10, 5));
    const QPointF popupAt = popup->property("contentItem").value<QQuickItem*>()->mapToScene(QPointF(0, 0));
    // The pointer position is the anchor's point (10, 5) in scene coordinates. The content item
    // starts inside the pop-up's padding, so a distance of under 24 is accepted instead of an
    // exact match.
    QVERIFY2(QLineF(at, popupAt).length() < 24, "the pop-up opens at the pointer");
    clickCentre(remove);
    QTRY_COMPARE(menu->property("removed").toInt(), 1);
    QTRY_VERIFY(!popup->property("visible").toBool());

    QMetaObject::invokeMethod(menu, "openSheet");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QQuickItem* sheetContent = sheet->property("contentItem").value<QQuickItem*>();
    QVERIFY(findText(sheetContent, QStringLiteral("Trt 1")));
    QVERIFY(findText(sheetContent, QStringLiteral("TR · Ulusal")));
    QVERIFY(saveScreenshot(m_view->grabWindow(), QStringLiteral("widgets_item_menu_sheet.png")));
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    // Checked after the sheet has gone, because a chosen action runs only once it has closed; an
    // earlier check could miss one.
    QCOMPARE(menu->property("watched").toInt(), 0);

    QMetaObject::invokeMethod(menu, "openSheet");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QQuickItem* watch = findText(sheet->property("contentItem").value<QQuickItem*>(), QStringLiteral("İzle"));
    QVERIFY(watch);
    clickCentre(watch);
    QTRY_COMPARE(menu->property("watched").toInt(), 1);
    // Deliberately without a wait: by the time the action has been counted, the sheet must already
    // be hidden. This is what proves the order of closing first and acting second.
    QVERIFY(!sheet->property("visible").toBool());
    // Still 1 from the pop-up part, so the sheet ran just the chosen action.
    QCOMPARE(menu->property("removed").toInt(), 1);
}

void TestWidgets::bottomSheetSitsAtTheBottom_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("sheetWidth");
    // The sheet is 640 wide in the wide window and fills the narrow one. Its left edge is then
    // expected at (1280 - 640) / 2 = 320 and at 0.
    QTest::addRow("wide window") << 1280 << 640;
    QTest::addRow("narrow window") << 600 << 600;
}

void TestWidgets::bottomSheetSitsAtTheBottom()
{
    QFETCH(int, windowWidth);
    QFETCH(int, sheetWidth);
    m_view->resize(windowWidth, 800);
    QTRY_COMPARE(m_view->rootObject()->width(), qreal(windowWidth));

    QObject* sheet = m_view->rootObject()->findChild<QObject*>(QStringLiteral("sheet"));
    QVERIFY(sheet);
    QMetaObject::invokeMethod(sheet, "open");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QCOMPARE(sheet->property("width").toInt(), sheetWidth);
    QCOMPARE(sheet->property("x").toReal(), (windowWidth - sheetWidth) / 2.0);
    // The sheet's lower edge must meet the window's, whose height is 800 in both rows.
    QCOMPARE(sheet->property("y").toReal() + sheet->property("height").toReal(), 800.0);
    if (windowWidth == 1280) {
        QVERIFY(saveScreenshot(m_view->grabWindow(), QStringLiteral("widgets_bottom_sheet.png")));
    }
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    // The next row resizes the same window, so the sheet has to be fully closed first.
    QTRY_VERIFY(!sheet->property("visible").toBool());
}

void TestWidgets::iconsAreSingleGlyphs_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name :
        { "edit", "delete", "check_circle", "error", "network_check", "lock", "lock_open", "cloud_off",
            "event_busy", "playlist_play", "refresh", "content_copy", "arrow_back", "add", "close" })
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

void TestWidgets::iconsAreSingleGlyphs()
{
    QFETCH(QString, name);
    QQuickItem* icon = item(QStringLiteral("icon_") + name);
    QVERIFY(icon);
    // The ligature turns the whole name into one square glyph; the name spelled
    // out in letters would be several times wider.
    const qreal width = icon->property("contentWidth").toReal();
    // The lower bound rejects text that draws nothing or next to nothing, the upper one a name
    // drawn letter by letter.
    QVERIFY2(width > 12 && width <= 26, qPrintable(QStringLiteral("drawn %1 wide").arg(width)));
}

ORVIA_WINDOW_TEST_MAIN(TestWidgets)

#include "test_widgets.moc"
