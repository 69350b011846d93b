/*
 * Drives the category picker and the library sheet with mouse and key events, and checks both the
 * items on screen and the state behind them. initTestCase starts the application once, loads the
 * fixture list and pushes the test page; the cases then share that window, page and state. init
 * puts the shared state back before a case and cleanup closes popups left open after it, so a case
 * that changes something new needs its reset in init. Items are found by objectName, and QTRY
 * checks wait where a change arrives through the event loop or an animation.
 */
#include "await_task.h"
#include "quick_support.h"
#include "state/app_state.h"
#include "state/category_list_model.h"
#include "state/category_picker_flow.h"
#include "state/library_sheet_flow.h"
#include "state/lifecycle.h"
#include "state_fixtures.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <deque>
#include <memory>

using namespace Qt::StringLiterals;
using namespace orvia;
using namespace orvia::testing;

namespace {

// Channels per group title; eleven categories in six groups (TR, DE, UK,
// ARAB, FR and "Diğer" for the one without a prefix), one of them adult.
const QList<std::pair<QString, QStringList>> fixtureList {
    { u"TR: Haber"_s, { u"Trt Haber"_s, u"Cnn Türk"_s, u"Haber Global"_s } },
    { u"TR: Spor"_s, { u"Trt Spor"_s, u"A Spor"_s } },
    { u"TR: Sinema"_s, { u"Sinema 1"_s } },
    { u"DE: Nachrichten"_s, { u"Das Erste"_s } },
    { u"DE: Sport"_s, { u"Sport1"_s, u"Eurosport"_s } },
    { u"UK: News"_s, { u"BBC News"_s } },
    { u"UK: Sports"_s, { u"Sky Sports"_s } },
    { u"ARAB: Haber"_s, { u"Al Jazeera"_s } },
    { u"FR: Info"_s, { u"France 24"_s } },
    { u"FR: XXX"_s, { u"Gece"_s } },
    { u"Genel"_s, { u"Kanal X"_s } },
};
// The sum of the names above: 3 + 2 + 1 + 1 + 2 + 1 + 1 + 1 + 1 + 1 + 1. It has to be changed
// together with the list, since initTestCase waits for exactly this number of channels and times
// out otherwise.
constexpr int fixtureChannels = 15;

// Flattens the fixture into playlist text, one #EXTINF line and one address line per channel. The
// position runs on across the groups, from 1.ts to 15.ts, so no two channels share an address.
QByteArray fixtureM3u()
{
    QByteArray text = "#EXTM3U\n";
    int position = 0;
    for (const auto& [group, names] : fixtureList)
        for (const QString& name : names)
            text += "#EXTINF:-1 group-title=\"" + group.toUtf8() + "\"," + name.toUtf8()
                + "\nhttp://stream.example/" + QByteArray::number(++position) + ".ts\n";
    return text;
}

QStringList keysOf(const CategoryListModel* model)
{
    QStringList keys;
    for (const CategoryRow& row : model->rows())
        keys.append(row.key);
    return keys;
}

} // namespace

// The category picker embedded and in its sheet, the group filter in both of
// its forms and the library sheet, on a page of the real application root in
// a real window, over a state booted against loopback services with a list
// of eleven categories in six groups.
class TestCategoryPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void embeddedPaneSelects();
    void sheetSelectsAndCloses();
    void sheetPreselectsTheGroupOfTheSelection();
    void searchSpansAllGroups();
    void groupFilter_data();
    void groupFilter();
    void hidingTheSelectedCategory();
    void removingARecentCategory();
    void longPressOpensTheMenuSheet();
    void adultSwitchAsksForThePin();
    void keyboardReachesEveryControl();
    void keyboardWalksRowsOutOfView();

    void librarySheetGroups_data();
    void librarySheetGroups();
    void librarySheetSearchesAllGroups();
    void librarySheetReturns();

private:
    // The cases set a value through one call and read it back through another, so they rely on
    // repeated calls giving the same state.
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    QQuickItem* scene() const { return m_view->contentItem(); }
    QQuickItem* navigation() const { return findItem(m_view->rootObject(), u"navigation"_s); }
    // The picker embedded in the page. The one in the sheet is a separate item with a flow of its
    // own, reached through sheetPicker().
    QQuickItem* picker() const { return m_page->property("picker").value<QQuickItem*>(); }
    CategoryPickerFlow* flow() const { return picker()->property("flow").value<CategoryPickerFlow*>(); }
    QObject* categorySheet() const { return m_page->property("categorySheet").value<QObject*>(); }
    QObject* librarySheet() const { return m_page->property("librarySheet").value<QObject*>(); }
    LibrarySheetFlow* libraryFlow() const
    {
        return librarySheet()->property("flow").value<LibrarySheetFlow*>();
    }
    // A popup is not an item itself, so searches for items inside it have to start at its content
    // item.
    QQuickItem* contentOf(QObject* popup) const
    {
        return popup->property("contentItem").value<QQuickItem*>();
    }
    // Null while the sheet is closed, so it has to be read after the sheet has opened, and again
    // after each new opening.
    QQuickItem* sheetPicker() const { return categorySheet()->property("picker").value<QQuickItem*>(); }
    QString toast() const;
    // The row's button, to click or to focus.
    QQuickItem* rowButton(QQuickItem* within, const QString& name) const;
    // Scrolls the lists around item so that it is in view, as a user would before clicking.
    void scrollTo(QQuickItem* item);
    void click(QQuickItem* item);
    void rightClick(QQuickItem* item);
    void openPopup(QObject* popup);
    // The objectName of the nearest named item around the focus.
    QString focusName() const;
    void shoot(const QString& name);

    state_test::FakeCompanion m_companion;
    FixtureHttpServer m_lists;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    // Declared after the servers, the directory and the lifecycle it was started with: members are
    // destroyed in reverse order, so the view goes first, while those still exist.
    std::unique_ptr<QQuickView> m_view;
    // Not owned here: it is the navigation's current item, set once in initTestCase, and the cases
    // rely on it staying on the stack.
    QQuickItem* m_page = nullptr;
};

// Without a toast item it returns a readable placeholder, so a failed comparison shows that the
// item was not found instead of showing an empty text.
QString TestCategoryPicker::toast() const
{
    const QQuickItem* text = findItem(m_view->rootObject(), u"toastText"_s);
    return text ? text->property("text").toString() : u"(no toast host)"_s;
}

// Looks for the visible row first and then for the button inside it. A row without such a button
// stands for itself, and a name that is not on screen gives null, which click() and rightClick()
// report as a failure.
QQuickItem* TestCategoryPicker::rowButton(QQuickItem* within, const QString& name) const
{
    QQuickItem* row = findVisible(within, name);
    if (!row)
        return nullptr;
    QQuickItem* button = findItem(row, u"pickerTileButton"_s);
    return button ? button : row;
}

// Goes up through the parents and moves each flickable on the way whose viewport does not show the
// item completely, so nested lists are handled from the inside out. For example, in a list 300
// high with content of 1000, an item at 600 gives a contentY of 580, which leaves 20 above it; an
// item at 900 would give 880 and is held at 700, the end of the content.
void TestCategoryPicker::scrollTo(QQuickItem* item)
{
    // Positions are read from the layout below, so pending layout work has to be done first.
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    for (QQuickItem* list = item->parentItem(); list; list = list->parentItem()) {
        if (!list->inherits("QQuickFlickable"))
            continue;
        const QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
        // In the coordinates of the content, which do not change while the list scrolls, so they
        // can be compared with contentY directly.
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal bottom = top + item->height();
        const qreal shown = list->property("contentY").toReal();
        // Content shorter than the list would give a negative end; qMax keeps the range for qBound
        // valid.
        const qreal last = qMax(0.0, list->property("contentHeight").toReal() - list->height());
        if (top < shown || bottom > shown + list->height())
            list->setProperty("contentY", qBound(0.0, top - 20, last));
    }
    // Lets the new scroll position settle before a caller works out where the item's centre is.
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
}

// Refuses hidden and disabled items by name before the mouse event is sent, since such a click
// would have no effect and the case would fail later at a less telling place. The centre is worked
// out after scrolling because scrolling moves the item.
void TestCategoryPicker::click(QQuickItem* item)
{
    QVERIFY(item);
    QVERIFY2(item->isVisible() && item->isEnabled(), qPrintable(item->objectName()));
    CHECKED(scrollTo(item));
    clickCentre(item);
}

void TestCategoryPicker::rightClick(QQuickItem* item)
{
    QVERIFY(item);
    CHECKED(scrollTo(item));
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, sceneCentre(item));
}

// Waits for "opened", which becomes true when the enter transition has ended, whereas "visible" is
// already true while the popup is still moving. Clicks worked out during the transition could miss
// their item.
void TestCategoryPicker::openPopup(QObject* popup)
{
    QVERIFY(popup);
    QMetaObject::invokeMethod(popup, "open");
    QTRY_VERIFY(popup->property("opened").toBool());
}

// The focus usually sits on an inner part whose name many controls share. Those names are skipped
// on the way up, so focus on the "pickerTileButton" of a row is reported as, for example,
// "category_TR: Haber". Without a named item around the focus the result is empty.
QString TestCategoryPicker::focusName() const
{
    static const QStringList anonymous { u"pickerTileButton"_s, u"focusRingFrame"_s, u"textField"_s };
    for (QQuickItem* item = m_view->activeFocusItem(); item; item = item->parentItem())
        if (!item->objectName().isEmpty() && !anonymous.contains(item->objectName()))
            return item->objectName();
    return {};
}

void TestCategoryPicker::shoot(const QString& name)
{
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QVERIFY(saveScreenshot(m_view->grabWindow(), name));
}

// The order matters: the list must be served before the companion hands out its address, and the
// companion needs its playlist before the application starts and asks for it. The page is pushed
// once the channels are there, so its picker is built over a filled state.
void TestCategoryPicker::initTestCase()
{
    m_lists.on("GET", "/groups.m3u", { .body = fixtureM3u() });
    m_companion.setPlaylists(
        { state_test::playlistJson(1, u"Gruplu liste"_s, m_lists.url(u"/groups.m3u"_s).toString()) });
    CHECKED(startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle));
    m_view->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    // Ready alone is not enough for the cases, which compare exact counts, so the wait also asks
    // for the full number of channels. The longer timeout leaves room for the requests to both
    // local servers.
    QTRY_VERIFY_WITH_TIMEOUT(
        state()->phase() == AppState::Phase::Ready && state()->channelCount() == fixtureChannels, 15000);

    // The page is a file on disk whose path is set at build time. Its URL is put in quotes below
    // because pushPage is given the page as an expression, in which a string needs them.
    const QString page = QUrl::fromLocalFile(QStringLiteral(ORVIA_PICKER_PAGE)).toString();
    CHECKED(pushPage(navigation(), u"\"%1\""_s.arg(page), 2));
    m_page = navigation()->property("currentItem").value<QQuickItem*>();
    QVERIFY(m_page);
    QCOMPARE(m_page->objectName(), u"pickerPage"_s);
    QVERIFY(flow());
}

// Runs before each case, and failOnWarning has to be set here because Qt Test drops it again after
// each test function. The selection is set after hidden categories are shown and recent ones
// removed, because showing a category does not move the selection and selecting "__all" adds no
// recent entry.
void TestCategoryPicker::init()
{
    // A warning of the QML engine (a failed binding, a type error) fails the case.
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/|PickerPage"_s));
    awaitTask(state()->setPin(std::nullopt));
    state()->setShowAdult(false);
    state()->setCategoriesHidden(state()->live().hiddenIds(), false);
    for (const QString& id : state()->live().recentCategoryIds())
        state()->removeRecentCategory(id);
    state()->selectCategory(u"__all"_s);
    flow()->setQuery({});
    flow()->setGroup({});
    flow()->setHiddenExpanded(false);
    // The page's own record of what the library sheet returned. It adds up over openings, so the
    // cases that compare it need it empty at the start.
    m_page->setProperty("chosenIds", QVariantList {});
    m_page->setProperty("dismissals", 0);
    // A toast left by the case before could otherwise be taken for the one a case expects.
    findItem(m_view->rootObject(), u"toastHost"_s)->setProperty("currentText", QString());
    findItem(picker(), u"pickerList"_s)->setProperty("contentY", 0);
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
}

// Searches for visible popups again in each round, because closing one may leave another open
// beneath it, and waits until the one found is gone. Four rounds bound the loop.
void TestCategoryPicker::cleanup()
{
    // A failed case may leave a sheet, menu or dialog open: Escape closes the topmost.
    for (int i = 0; i < 4; ++i) {
        QObject* open = nullptr;
        for (QObject* popup : m_view->rootObject()->findChildren<QObject*>())
            if (popup->inherits("QQuickPopup") && popup->property("visible").toBool())
                open = popup;
        if (!open)
            break;
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!open->property("visible").toBool());
    }
}

// ---- The picker ---------------------------------------------------------------

void TestCategoryPicker::embeddedPaneSelects()
{
    // The object names are a prefix and the id joined, so the id "__all" becomes "shortcut___all"
    // with three underscores.
    QQuickItem* pane = picker();
    // Shortcuts with their counts; no new channels in an M3U list, so no "Yeni eklenenler".
    QCOMPARE(keysOf(flow()->shortcuts()), (QStringList { u"__all"_s, u"__fav"_s, u"__recent"_s }));
    QCOMPARE(findVisible(pane, u"shortcut___all"_s)->property("count").toInt(), fixtureChannels);
    QVERIFY(findVisible(pane, u"shortcut___all"_s)->property("selected").toBool());
    QVERIFY(!findVisible(pane, u"recentCaption"_s));
    QCOMPARE(findVisible(pane, u"listCaption"_s)->property("text").toString(), u"Tüm kategoriler"_s);
    // The adult category is left out; the rest in catalogue order.
    QCOMPARE(flow()->categories()->count(), 10);
    QVERIFY(!findVisible(pane, u"category_FR: XXX"_s));

    // Badges: the prefix, cut to three letters; the category without one has the empty gap.
    const auto badgeOf = [pane](const QString& id) {
        return findItem(findVisible(pane, u"category_"_s + id), u"groupBadge"_s)->property("text").toString();
    };
    QCOMPARE(badgeOf(u"TR: Haber"_s), u"TR"_s);
    QCOMPARE(badgeOf(u"ARAB: Haber"_s), u"ARA"_s);
    QCOMPARE(badgeOf(u"Genel"_s), QString());
    // The title leaves out the prefix, so "TR: Haber" and "ARAB: Haber" both read "Haber"; it is
    // the id, used in the object name, that tells them apart.
    QCOMPARE(findVisible(pane, u"category_TR: Haber"_s)->property("title").toString(), u"Haber"_s);
    QCOMPARE(findVisible(pane, u"category_TR: Haber"_s)->property("count").toInt(), 3);

    // The click goes through the pane to the application state, and the pane's marks follow from
    // there: the id is compared at once, while the items are waited for.
    click(rowButton(pane, u"category_TR: Spor"_s));
    QCOMPARE(state()->categoryId(), u"TR: Spor"_s);
    QTRY_VERIFY(findVisible(pane, u"category_TR: Spor"_s)->property("selected").toBool());
    QVERIFY(!findVisible(pane, u"shortcut___all"_s)->property("selected").toBool());
    // The amber bar grows in at the selected row and goes from the one before.
    QTRY_COMPARE(
        findItem(findVisible(pane, u"category_TR: Spor"_s), u"pickerSelectionBar"_s)->height(), 28.0);
    QTRY_VERIFY(!findVisible(findVisible(pane, u"shortcut___all"_s), u"pickerSelectionBar"_s));
    // The pane stays, and now lists the category under "Son açılanlar".
    QVERIFY(pane->isVisible());
    QTRY_VERIFY(findVisible(pane, u"recentCaption"_s));
    QVERIFY(findVisible(pane, u"recent_TR: Spor"_s));
    QVERIFY(findVisible(pane, u"recent_TR: Spor"_s)->property("selected").toBool());

    click(rowButton(pane, u"shortcut___fav"_s));
    QCOMPARE(state()->categoryId(), u"__fav"_s);
    // Choosing a shortcut adds nothing to the recent categories; the list still holds just the
    // category clicked before it.
    QCOMPARE(state()->live().recentCategoryIds(), QStringList { u"TR: Spor"_s });
    click(rowButton(pane, u"category_UK: News"_s));
    QCOMPARE(state()->categoryId(), u"UK: News"_s);
    // Two selections follow each other closely here, so both earlier rows have to lose their bar,
    // not just the last one.
    for (const QString& before : { u"shortcut___fav"_s, u"category_TR: Spor"_s })
        QTRY_VERIFY(!findVisible(findVisible(pane, before), u"pickerSelectionBar"_s));
    // Takes the pointer off the row just clicked before the screenshot is made.
    QTest::mouseMove(m_view.get(), QPoint(900, 700));
    CHECKED(shoot(u"category_picker_embedded.png"_s));
}

void TestCategoryPicker::sheetSelectsAndCloses()
{
    // The sheet's picker works on the same application state as the pane, but a choice in it also
    // closes the sheet.
    QObject* sheet = categorySheet();
    CHECKED(openPopup(sheet));
    QQuickItem* inSheet = sheetPicker();
    QVERIFY(inSheet);
    QCOMPARE(inSheet->property("embedded").toBool(), false);
    // 92 % of the window's height.
    QCOMPARE(sheet->property("height").toReal(), m_view->height() * 0.92);
    QTRY_VERIFY(findItem(inSheet, u"categorySearch"_s)->hasActiveFocus());
    CHECKED(shoot(u"category_sheet.png"_s));

    click(rowButton(inSheet, u"category_DE: Sport"_s));
    QCOMPARE(state()->categoryId(), u"DE: Sport"_s);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    // The sheet gives up its picker on closing, so a pointer taken while it was open must not be
    // used from here on.
    QVERIFY(!sheetPicker());
}

void TestCategoryPicker::sheetPreselectsTheGroupOfTheSelection()
{
    // Selected before the sheet opens, because the group is taken from the selection at that
    // moment and not followed afterwards.
    state()->selectCategory(u"DE: Sport"_s);
    QObject* sheet = categorySheet();
    CHECKED(openPopup(sheet));
    // This flow belongs to the sheet's picker. flow() would give the embedded one, whose group
    // stays untouched by what happens here, as the end of the case checks.
    CategoryPickerFlow* sheetFlow = sheetPicker()->property("flow").value<CategoryPickerFlow*>();
    QCOMPARE(sheetFlow->group(), u"DE"_s);
    QCOMPARE(keysOf(sheetFlow->categories()), (QStringList { u"DE: Nachrichten"_s, u"DE: Sport"_s }));
    QQuickItem* inSheet = sheetPicker();
    QCOMPARE(
        findVisible(inSheet, u"groupButtonLabel"_s)->property("text").toString(), u"DE  ·  2 kategori"_s);
    QCOMPARE(findVisible(inSheet, u"listCaption"_s)->property("text").toString(), u"DE kategorileri"_s);
    // Inside a group the badges stay empty and the recent categories are not listed.
    QCOMPARE(
        findItem(findVisible(inSheet, u"category_DE: Sport"_s), u"groupBadge"_s)->property("text").toString(),
        QString());
    QVERIFY(!findVisible(inSheet, u"recentCaption"_s));
    // Later selections leave the group as it is.
    state()->selectCategory(u"TR: Haber"_s);
    QCOMPARE(sheetFlow->group(), u"DE"_s);

    // The next opening starts afresh: with "TR: Haber" selected, the group is TR.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(state()->categoryId(), u"TR: Haber"_s);
    CHECKED(openPopup(sheet));
    // Read anew instead of through sheetFlow, because that pointer came from the picker of the
    // opening before.
    QCOMPARE(sheetPicker()->property("flow").value<CategoryPickerFlow*>()->group(), u"TR"_s);
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    // The embedded pane made its group once, at its first build: none.
    QCOMPARE(flow()->group(), QString());
}

void TestCategoryPicker::searchSpansAllGroups()
{
    QQuickItem* pane = picker();
    // FR has no category that matches "spor", so the hits below can only come from a search that
    // looks beyond the chosen group.
    flow()->setGroup(u"FR"_s);
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    // The search control wraps the text field, and it is the inner field that takes the focus and
    // the text.
    QQuickItem* field = findItem(findItem(pane, u"categorySearch"_s), u"textField"_s);
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(m_view.get(), u"spor"_s);
    QCOMPARE(flow()->query(), u"spor"_s);
    // The text may stand anywhere in the name and in either case: "spor" is found in "Spor",
    // "Sport" and "Sports". The hits keep the order of the catalogue.
    QCOMPARE(keysOf(flow()->categories()), (QStringList { u"TR: Spor"_s, u"DE: Sport"_s, u"UK: Sports"_s }));
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    for (const QString& gone : { u"shortcut___all"_s, u"pickerGroupFilter"_s, u"listCaption"_s,
             u"recentCaption"_s, u"noCategories"_s })
        QVERIFY2(!findVisible(pane, gone), qPrintable(gone));
    QVERIFY(findVisible(pane, u"category_DE: Sport"_s));

    // Typed after what is already in the field, so the query is now "sporxyz" and matches nothing.
    typeText(m_view.get(), u"xyz"_s);
    QTRY_VERIFY(findVisible(pane, u"noCategories"_s));
    QCOMPARE(findVisible(pane, u"noCategories"_s)->property("text").toString(), u"Kategori bulunamadı"_s);

    // Emptied through the field, not through the flow, so the way from the field to the query is
    // checked too.
    field->setProperty("text", QString());
    QCOMPARE(flow()->query(), QString());
    QTRY_VERIFY(findVisible(pane, u"shortcut___all"_s));
    QVERIFY(findVisible(pane, u"pickerGroupFilter"_s));
    // The group chosen before the search applies again. It shows one category, since "FR: XXX" is
    // adult and left out.
    QCOMPARE(keysOf(flow()->categories()), (QStringList { u"FR: Info"_s }));
}

void TestCategoryPicker::groupFilter_data()
{
    // "Genel" is the sole category of the group "Diğer", so hiding it takes the number of groups
    // from six to five, which is where the filter changes from one button to chips.
    QTest::addColumn<bool>("hideGenel");
    QTest::addRow("six groups: one button and the dialog") << false;
    QTest::addRow("five groups: chips") << true;
}

// Both rows of data go through their own form of the filter and must leave the group UK chosen,
// because the checks after the branches are shared and expect it.
void TestCategoryPicker::groupFilter()
{
    QFETCH(bool, hideGenel);
    QQuickItem* pane = picker();
    if (hideGenel)
        state()->setCategoryHidden(u"Genel"_s, true);
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));

    if (!hideGenel) {
        QCOMPARE(flow()->groupFilter(), CategoryPickerFlow::GroupFilter::Button);
        QVERIFY(!findVisible(pane, u"groupChips"_s));
        QCOMPARE(findVisible(pane, u"groupButtonLabel"_s)->property("text").toString(), u"Tüm gruplar"_s);
        QCOMPARE(findVisible(pane, u"groupButtonCount"_s)->property("text").toString(), u"6 grup"_s);
        click(findVisible(pane, u"groupButton"_s));
        // The dialog is found as a child object of the picker, but what it shows lies in the
        // window's overlay. Its items are therefore looked up from its content or from the scene,
        // not from the pane.
        QObject* dialog = picker()->findChild<QObject*>(u"groupDialog"_s);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem* options = contentOf(dialog);
        QCOMPARE(findVisible(scene(), u"dialogTitle"_s)->property("text").toString(), u"Grup seç"_s);
        // "Tüm gruplar" is the current choice: its check mark shows.
        QCOMPARE(findItem(findVisible(options, u"groupOption_all"_s), u"groupOptionCheck"_s)->opacity(), 1.0);
        QCOMPARE(findItem(findVisible(options, u"groupOption_UK"_s), u"groupOptionCheck"_s)->opacity(), 0.0);
        for (const QString& key : { u"TR"_s, u"DE"_s, u"UK"_s, u"ARAB"_s, u"FR"_s, u"Diğer"_s })
            QVERIFY2(findVisible(options, u"groupOption_"_s + key), qPrintable(key));
        CHECKED(shoot(u"category_picker_group_dialog.png"_s));
        click(findVisible(options, u"groupOption_UK"_s));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(flow()->group(), u"UK"_s);
        QTRY_COMPARE(
            findVisible(pane, u"groupButtonLabel"_s)->property("text").toString(), u"UK  ·  2 kategori"_s);

        // Closing the dialog without a choice changes nothing; "Tüm gruplar" goes back to none.
        click(findVisible(pane, u"groupButton"_s));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(
            findItem(findVisible(contentOf(dialog), u"groupOption_UK"_s), u"groupOptionCheck"_s)->opacity(),
            1.0);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(flow()->group(), u"UK"_s);
        click(findVisible(pane, u"groupButton"_s));
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(findVisible(contentOf(dialog), u"groupOption_all"_s));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(flow()->group(), QString());

        // By keys: Enter opens the dialog on "Tüm gruplar", the arrows walk the options, Enter chooses.
        findVisible(pane, u"groupButton"_s)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_COMPARE(focusName(), u"groupOption_all"_s);
        // From "Tüm gruplar" the first step leads to TR and the second to DE.
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QCOMPARE(focusName(), u"groupOption_DE"_s);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(flow()->group(), u"DE"_s);
        // Ends this branch on the same group as the chips branch, for the checks after it.
        flow()->setGroup(u"UK"_s);
    } else {
        QCOMPARE(flow()->groupFilter(), CategoryPickerFlow::GroupFilter::Chips);
        QVERIFY(!findVisible(pane, u"groupButton"_s));
        QVERIFY(findVisible(pane, u"groupChip_all"_s)->property("selected").toBool());
        QCOMPARE(findVisible(pane, u"groupChip_all"_s)->property("text").toString(), u"Tümü"_s);
        // The number counts categories, not channels: TR has three categories with six channels
        // between them.
        QCOMPARE(findVisible(pane, u"groupChip_TR"_s)->property("text").toString(), u"TR  3"_s);
        QVERIFY(!findVisible(pane, u"groupChip_Diğer"_s));
        click(findVisible(pane, u"groupChip_UK"_s));
        QCOMPARE(flow()->group(), u"UK"_s);
        QTRY_VERIFY(findVisible(pane, u"groupChip_UK"_s)->property("selected").toBool());
        QVERIFY(!findVisible(pane, u"groupChip_all"_s)->property("selected").toBool());
        // The selected chip again keeps the group.
        click(findVisible(pane, u"groupChip_UK"_s));
        QCOMPARE(flow()->group(), u"UK"_s);
    }
    QCOMPARE(keysOf(flow()->categories()), (QStringList { u"UK: News"_s, u"UK: Sports"_s }));
    QTRY_COMPARE(findVisible(pane, u"listCaption"_s)->property("text").toString(), u"UK kategorileri"_s);
    QCOMPARE(
        findItem(findVisible(pane, u"category_UK: News"_s), u"groupBadge"_s)->property("text").toString(),
        QString());

    // A group that disappears leaves an empty list until another is chosen.
    state()->setCategoriesHidden({ u"UK: News"_s, u"UK: Sports"_s }, true);
    QCOMPARE(flow()->group(), u"UK"_s);
    QCOMPARE(flow()->categories()->count(), 0);
    QTRY_VERIFY(findVisible(pane, u"noCategories"_s));
}

void TestCategoryPicker::hidingTheSelectedCategory()
{
    QQuickItem* pane = picker();
    click(rowButton(pane, u"category_UK: News"_s));
    QCOMPARE(state()->categoryId(), u"UK: News"_s);
    // One menu object has two forms: "itemMenuPopup" opens on a right click, "itemMenuSheet" on a
    // long press or the menu key.
    QObject* menu = picker()->property("categoryMenu").value<QObject*>();
    QObject* popup = menu->findChild<QObject*>(u"itemMenuPopup"_s);

    rightClick(rowButton(pane, u"category_UK: News"_s));
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* entries = contentOf(popup);
    QVERIFY(findText(entries, u"Kanalları göster"_s));
    // The click above has made "UK: News" a recent category too, yet the menu was opened on its
    // row in the main list. What counts for this entry is the row the menu was opened on, not the
    // category.
    QVERIFY2(!findText(entries, u"Son açılanlardan kaldır"_s), "only for a recent entry");
    QCOMPARE(menu->property("title").toString(), u"News"_s);
    QCOMPARE(menu->property("subtitle").toString(), u"1 kanal"_s);
    click(findText(entries, u"Kategoriyi gizle"_s));
    QTRY_VERIFY(!popup->property("visible").toBool());

    QCOMPARE(state()->live().hiddenIds(), QStringList { u"UK: News"_s });
    // A hidden category cannot stay selected, so the selection falls back to "__all".
    QCOMPARE(state()->categoryId(), u"__all"_s);
    QCOMPARE(toast(), u"News gizlendi"_s);
    QTRY_VERIFY(!findVisible(pane, u"category_UK: News"_s));
    QTRY_VERIFY(findVisible(pane, u"shortcut___all"_s)->property("selected").toBool());

    // Looked up after hiding, since the toggle is on screen only while something is hidden, as the
    // end of the case checks.
    QQuickItem* toggle = findVisible(pane, u"hiddenToggle"_s);
    QVERIFY(toggle);
    QCOMPARE(toggle->property("text").toString(), u"Gizli kategoriler (1)"_s);
    QCOMPARE(findItem(toggle, u"hiddenToggleIcon"_s)->property("name").toString(), u"expand_more"_s);
    // The hidden entries start out folded because init sets hiddenExpanded to false; the row
    // appears after the click on the toggle.
    QVERIFY(!findVisible(pane, u"hidden_UK: News"_s));
    click(toggle);
    QTRY_VERIFY(findVisible(pane, u"hidden_UK: News"_s));
    QCOMPARE(findItem(toggle, u"hiddenToggleIcon"_s)->property("name").toString(), u"expand_less"_s);
    click(findVisible(pane, u"showHidden_UK: News"_s));
    QTRY_VERIFY(state()->live().hiddenIds().isEmpty());
    QTRY_VERIFY(!findVisible(pane, u"hiddenToggle"_s));
    QVERIFY(findVisible(pane, u"category_UK: News"_s));
    // Showing leaves the selection where hiding put it.
    QCOMPARE(state()->categoryId(), u"__all"_s);
}

void TestCategoryPicker::removingARecentCategory()
{
    QQuickItem* pane = picker();
    click(rowButton(pane, u"category_TR: Sinema"_s));
    click(rowButton(pane, u"category_FR: Info"_s));
    QTRY_VERIFY(findVisible(pane, u"recent_TR: Sinema"_s));
    // The newest comes first: "TR: Sinema" was clicked before "FR: Info" and stands after it.
    QCOMPARE(keysOf(flow()->recents()), (QStringList { u"FR: Info"_s, u"TR: Sinema"_s }));
    QCOMPARE(findItem(findVisible(pane, u"recent_FR: Info"_s), u"groupBadge"_s)->property("text").toString(),
        u"FR"_s);

    QObject* popup
        = picker()->property("categoryMenu").value<QObject*>()->findChild<QObject*>(u"itemMenuPopup"_s);
    // Removes the older entry, which is not the selected category, so the check on the selection
    // at the end shows that removal does not touch it.
    rightClick(rowButton(pane, u"recent_TR: Sinema"_s));
    QTRY_VERIFY(popup->property("opened").toBool());
    click(findText(contentOf(popup), u"Son açılanlardan kaldır"_s));
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(state()->live().recentCategoryIds(), QStringList { u"FR: Info"_s });
    QTRY_VERIFY(!findVisible(pane, u"recent_TR: Sinema"_s));
    // The category itself stays in the list, and the selection stays.
    QVERIFY(findVisible(pane, u"category_TR: Sinema"_s));
    QCOMPARE(state()->categoryId(), u"FR: Info"_s);
}

void TestCategoryPicker::longPressOpensTheMenuSheet()
{
    QQuickItem* pane = picker();
    QObject* sheet
        = picker()->property("categoryMenu").value<QObject*>()->findChild<QObject*>(u"itemMenuSheet"_s);
    QQuickItem* row = rowButton(pane, u"category_DE: Sport"_s);
    // Checked before use, because scrollTo() reads the item's parents without a check of its own.
    QVERIFY(row);
    CHECKED(scrollTo(row));
    // Press and release are sent apart, and the release comes after the sheet has opened. The wait
    // between them keeps the event loop running, which the long press needs to be noticed while
    // the button is down.
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, sceneCentre(row));
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, sceneCentre(row));
    // The press that opened the menu selects nothing.
    QCOMPARE(state()->categoryId(), u"__all"_s);
    QQuickItem* content = contentOf(sheet);
    QCOMPARE(findVisible(content, u"itemMenuTitle"_s)->property("text").toString(), u"Sport"_s);
    QCOMPARE(findVisible(content, u"itemMenuSubtitle"_s)->property("text").toString(), u"2 kanal"_s);
    click(findText(content, u"Kanalları göster"_s));
    // The same row does select once its menu entry is chosen, so the press above was held back and
    // not lost.
    QTRY_COMPARE(state()->categoryId(), u"DE: Sport"_s);
    QTRY_VERIFY(!sheet->property("visible").toBool());
}

void TestCategoryPicker::adultSwitchAsksForThePin()
{
    QQuickItem* pane = picker();
    // Setting the PIN is a task, and the case waits for its end so that the first click on the
    // switch already meets a set PIN. init removes the PIN again for the case that follows.
    awaitTask(state()->setPin(u"2468"_s));
    QQuickItem* adult = findVisible(pane, u"adultSwitch"_s);
    QCOMPARE(adult->property("text").toString(), u"Yetişkin kategorilerini göster"_s);

    // Cancelled: the switch stays off.
    click(adult);
    QTRY_VERIFY(findVisible(scene(), u"pinField"_s));
    QCOMPARE(findVisible(scene(), u"dialogTitle"_s)->property("text").toString(), u"Aile PIN'i"_s);
    // Checked while the dialog is still open: the switch shows the state, not the click, and must
    // not look switched on before the PIN has been accepted.
    QVERIFY(!state()->showAdult());
    QVERIFY(!adult->property("checked").toBool());
    click(findVisible(scene(), u"pinCancel"_s));
    QTRY_VERIFY(!findVisible(scene(), u"pinField"_s));
    QVERIFY(!state()->showAdult());
    QVERIFY(!adult->property("checked").toBool());

    // The right PIN switches it on; the adult category joins the list.
    click(adult);
    QTRY_VERIFY(findVisible(scene(), u"pinField"_s));
    // Typed keys go to the item that has the focus, so the digits would be lost if typing began
    // before the field had it.
    QTRY_VERIFY(findVisible(scene(), u"pinField"_s)->hasActiveFocus());
    typeText(m_view.get(), u"2468"_s);
    click(findVisible(scene(), u"pinConfirm"_s));
    QTRY_VERIFY(state()->showAdult());
    QTRY_VERIFY(adult->property("checked").toBool());
    QTRY_VERIFY(findVisible(pane, u"category_FR: XXX"_s));

    // Off needs no PIN.
    click(adult);
    // Waits for the state first; a PIN dialog in the way would keep it from changing and fail here
    // already.
    QTRY_VERIFY(!state()->showAdult());
    QVERIFY(!findVisible(scene(), u"pinField"_s));
}

void TestCategoryPicker::keyboardReachesEveryControl()
{
    // Hiding "Genel" has two effects the walk needs: five groups remain, so the filter consists of
    // chips that take the focus one by one, and the hidden section appears. Expanding it makes its
    // button reachable too.
    state()->setCategoryHidden(u"Genel"_s, true);
    flow()->setHiddenExpanded(true);
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QQuickItem* field = findItem(findItem(picker(), u"categorySearch"_s), u"textField"_s);
    field->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasActiveFocus());

    // Tab walks every control of the pane once, in order.
    QStringList visited { focusName() };
    // Stops when the focus is back at the start. Forty steps are more than the 22 stops expected
    // below, so the limit ends the loop if the chain does not come round.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        const QString name = focusName();
        if (name == visited.first())
            break;
        visited.append(name);
    }
    const QStringList expected { u"categorySearch"_s, u"groupChip_all"_s, u"groupChip_TR"_s,
        u"groupChip_DE"_s, u"groupChip_UK"_s, u"groupChip_ARAB"_s, u"groupChip_FR"_s, u"shortcut___all"_s,
        u"shortcut___fav"_s, u"shortcut___recent"_s, u"category_TR: Haber"_s, u"category_TR: Spor"_s,
        u"category_TR: Sinema"_s, u"category_DE: Nachrichten"_s, u"category_DE: Sport"_s,
        u"category_UK: News"_s, u"category_UK: Sports"_s, u"category_ARAB: Haber"_s, u"category_FR: Info"_s,
        u"adultSwitch"_s, u"hiddenToggle"_s, u"showHidden_Genel"_s };
    // Compares the first 22 stops alone; whatever the focus chain visits after them is left out. A
    // missing or doubled stop among them shifts the rest and fails.
    QCOMPARE(visited.mid(0, expected.size()), expected);

    // The focused row is scrolled into view.
    QQuickItem* list = findItem(picker(), u"pickerList"_s);
    QQuickItem* hint = findItem(picker(), u"pickerHint"_s);
    QVERIFY(hint);
    // Arrows move along the rows; Enter picks.
    rowButton(picker(), u"shortcut___all"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(focusName(), u"shortcut___fav"_s);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    // The first of these two steps reaches "__recent", the second crosses from the shortcuts to
    // the first category. No recent rows lie between them, because no category has been selected
    // yet.
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(focusName(), u"category_TR: Haber"_s);
    // The amber ring marks the row focused by keys.
    QQuickItem* ring = findItem(findVisible(picker(), u"category_TR: Haber"_s), u"focusRingBorder"_s);
    QTRY_COMPARE(
        ring->property("border").value<QObject*>()->property("color").value<QColor>(), QColor(u"#FBBF24"_s));
    CHECKED(shoot(u"category_picker_keyboard.png"_s));
    QTest::keyClick(m_view.get(), Qt::Key_Up);
    QCOMPARE(focusName(), u"shortcut___recent"_s);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QCOMPARE(state()->categoryId(), u"__recent"_s);

    // Nine steps from "__recent": with "Genel" hidden and "FR: XXX" left out, nine categories are
    // listed, and "FR: Info" is the last.
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(focusName(), u"category_FR: Info"_s);
    QQuickItem* focused = findVisible(picker(), u"category_FR: Info"_s);
    // Measured against the list's viewport rather than its content, so 0 is the visible top edge
    // and the list's height the bottom one.
    const qreal top = focused->mapToItem(list, QPointF(0, 0)).y();
    QVERIFY2(top >= 0 && top + focused->height() <= list->height(), "the focused row is in view");
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QCOMPARE(state()->categoryId(), u"FR: Info"_s);

    // The menu key opens the category's menu as a sheet; Enter in it runs the focused action.
    QObject* sheet
        = picker()->property("categoryMenu").value<QObject*>()->findChild<QObject*>(u"itemMenuSheet"_s);
    // The focus is still on the row just picked, and the key acts on that row.
    QTest::keyClick(m_view.get(), Qt::Key_Menu);
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());

    // Enter on a chip chooses its group; on "Göster" it shows the hidden category.
    findItem(picker(), u"groupChip_DE"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QCOMPARE(flow()->group(), u"DE"_s);
    // Reachable because the hidden section was expanded at the start. Showing its one entry leaves
    // no hidden category.
    findVisible(picker(), u"showHidden_Genel"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTRY_VERIFY(state()->live().hiddenIds().isEmpty());
}

// In a short pane most rows are below the pane's viewport and are made only
// as the focus reaches them; the walk keeps the rows' order both ways, also
// after rows were made out of order by scrolling back up.
void TestCategoryPicker::keyboardWalksRowsOutOfView()
{
    // Without the list's cache the rows scrolled past go away and come back
    // last in the list's children: the focus chain's order is then wrong.
    QQuickItem* rowList = findItem(picker(), u"categoryRows"_s);
    // The old value is kept because the pane is shared with the other cases.
    const QVariant cache = rowList->property("cacheBuffer");
    rowList->setProperty("cacheBuffer", 0);
    const qreal height = picker()->height();
    // Runs on every way out of the function, including the early return of a failed check, so the
    // cases that follow get the pane back at its full height and with its cache.
    const auto restore = qScopeGuard([&] {
        rowList->setProperty("cacheBuffer", cache);
        picker()->setHeight(height);
        QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    });
    picker()->setHeight(360);
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QQuickItem* list = findItem(picker(), u"pickerList"_s);
    // A row counts as shown when it exists and lies completely inside the viewport. A row that has
    // not been made yet gives false instead of an error, which the check before the walk needs.
    const auto shownInPane = [&](const QString& name) {
        QQuickItem* row = findVisible(picker(), name);
        if (!row)
            return false;
        const qreal top = row->mapToItem(list, QPointF(0, 0)).y();
        return top >= 0 && top + row->height() <= list->height();
    };
    QStringList rows;
    for (const QString& key : keysOf(flow()->categories()))
        rows.append(u"category_"_s + key);
    // These two checks guard the setup: if the last row already fitted into the shortened pane,
    // the walk would pass without any scrolling.
    QVERIFY(rows.size() >= 9);
    QVERIFY(!shownInPane(rows.last()));

    // Starts one stop above the first category, so that the first Down has to enter the rows.
    rowButton(picker(), u"shortcut___recent"_s)->forceActiveFocus(Qt::TabFocusReason);
    for (const QString& row : std::as_const(rows)) {
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QCOMPARE(focusName(), row);
        // Checked after each step, because a focus that moves on without the list following it
        // would otherwise go unnoticed.
        QVERIFY2(shownInPane(row), qPrintable(row));
    }
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(focusName(), u"adultSwitch"_s);

    // Goes back with Shift+Tab, from the switch below the rows up to the first one, past rows that
    // have to be made again. The index is signed, so it can reach -1 and end the loop.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        QTest::keyClick(m_view.get(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), rows.at(i));
        QVERIFY2(shownInPane(rows.at(i)), qPrintable(rows.at(i)));
    }
    // Leaves the rows at the top and comes back in with Tab. The two steps forward check the order
    // once more after the way back has made the rows from the bottom up.
    QTest::keyClick(m_view.get(), Qt::Key_Up);
    QCOMPARE(focusName(), u"shortcut___recent"_s);
    QVERIFY(shownInPane(u"shortcut___recent"_s));
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QCOMPARE(focusName(), rows.first());
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QCOMPARE(focusName(), rows.at(1));
}

// ---- The library sheet --------------------------------------------------------

void TestCategoryPicker::librarySheetGroups_data()
{
    // "filtered" says whether the filter and the badges are expected. They come together, from two
    // groups on: names without a prefix and names that share one give the user nothing to choose
    // between.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("filtered");
    QTest::addRow("no groups: no filter, no badges")
        << QStringList { u"Aksiyon"_s, u"Komedi"_s, u"Dram"_s } << false;
    QTest::addRow("one shared prefix: no filter, no badges")
        << QStringList { u"TR: Aksiyon"_s, u"TR: Komedi"_s } << false;
    QTest::addRow("exactly two groups: filter and badges")
        << QStringList { u"TR: Aksiyon"_s, u"EN: Action"_s, u"TR: Komedi"_s } << true;
}

void TestCategoryPicker::librarySheetGroups()
{
    QFETCH(QStringList, names);
    QFETCH(bool, filtered);
    // Growing at the end does not move a deque's elements, so the pointers stay good until clear()
    // below.
    std::deque<Category> categories;
    std::vector<const Category*> pointers;
    for (const QString& name : names) {
        categories.emplace_back(name, name);
        // Gives every category the same count, which the rows must show as their amount.
        categories.back().addToCount(7);
        pointers.push_back(&categories.back());
    }
    const QList<SheetShortcut> shortcuts { { u"__cont"_s, u"İzlemeye devam et"_s, u"history"_s, 2 },
        { u"__fav"_s, u"Favoriler"_s, u"star"_s, 5 } };
    // The input has to be in the flow before the sheet is opened. The selection is a shortcut and
    // belongs to no group, so the sheet starts without a chosen group and the badges can show.
    libraryFlow()->show(groupCategories(pointers), u"__fav"_s, shortcuts);
    // The input is the flow's own now.
    categories.clear();
    QObject* sheet = librarySheet();
    CHECKED(openPopup(sheet));
    QQuickItem* content = contentOf(sheet);
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));

    // findVisible gives a pointer; bool() reduces it to found or not found, to compare with the
    // flag from the data row.
    QCOMPARE(bool(findVisible(content, u"libraryGroupFilter"_s)), filtered);
    QCOMPARE(findItem(findItem(content, u"librarySearch"_s), u"textField"_s)
                 ->property("placeholderText")
                 .toString(),
        u"%1 kategoride ara"_s.arg(names.size()));
    for (const QString& name : names) {
        QQuickItem* row = findVisible(content, u"sheetCategory_"_s + name);
        QVERIFY2(row, qPrintable(name));
        QCOMPARE(row->property("amount").toInt(), 7);
        QCOMPARE(bool(findVisible(row, u"sheetBadge"_s)), filtered);
    }
    if (filtered) {
        QCOMPARE(findVisible(content, u"groupChip_TR"_s)->property("text").toString(), u"TR  2"_s);
        QCOMPARE(findVisible(findVisible(content, u"sheetCategory_EN: Action"_s), u"sheetBadge"_s)
                     ->property("text"),
            QVariant(u"EN"_s));
        // Choosing a group makes its badge redundant: the EN row stays but loses the badge that
        // was checked just before.
        click(findVisible(content, u"groupChip_EN"_s));
        QTRY_VERIFY(!findVisible(content, u"sheetCategory_TR: Aksiyon"_s));
        QVERIFY(findVisible(content, u"sheetCategory_EN: Action"_s));
        QVERIFY(!findVisible(findVisible(content, u"sheetCategory_EN: Action"_s), u"sheetBadge"_s));
    }
    // The selected shortcut: its check mark, and the star in amber.
    QVERIFY(findVisible(findVisible(content, u"sheetShortcut___fav"_s), u"sheetCheck"_s));
    QVERIFY(!findVisible(findVisible(content, u"sheetShortcut___cont"_s), u"sheetCheck"_s));
    QCOMPARE(findVisible(content, u"librarySection"_s)->property("text").toString(), u"KATEGORİLER"_s);

    click(findVisible(content, u"sheetShortcut___cont"_s));
    QTRY_VERIFY(!sheet->property("visible").toBool());
    // The page has received the id once. A choice closes the sheet as well, but is not counted as
    // a dismissal.
    QCOMPARE(m_page->property("chosenIds").toList(), QVariantList { u"__cont"_s });
    QCOMPARE(m_page->property("dismissals").toInt(), 0);
}

void TestCategoryPicker::librarySheetSearchesAllGroups()
{
    // Selected first, because openLive fills the sheet from the application state, unlike the case
    // above, which hands its own input to show().
    state()->selectCategory(u"DE: Sport"_s);
    QObject* sheet = librarySheet();
    QMetaObject::invokeMethod(sheet, "openLive");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QQuickItem* content = contentOf(sheet);
    // The group of the selection is preselected: only its categories are listed.
    QCOMPARE(libraryFlow()->group(), u"DE"_s);
    QCOMPARE(keysOf(libraryFlow()->categories()), (QStringList { u"DE: Nachrichten"_s, u"DE: Sport"_s }));
    QCOMPARE(
        findVisible(content, u"groupButtonLabel"_s)->property("text").toString(), u"DE  ·  2 kategori"_s);
    QVERIFY(findVisible(findVisible(content, u"sheetCategory_DE: Sport"_s), u"sheetCheck"_s));
    QCOMPARE(keysOf(libraryFlow()->shortcuts()), (QStringList { u"__all"_s, u"__fav"_s, u"__recent"_s }));
    QTRY_VERIFY(findItem(findItem(content, u"librarySearch"_s), u"textField"_s)->hasActiveFocus());
    // The hint names the ten categories of the whole list, though just two are shown, because the
    // search looks beyond the chosen group.
    QCOMPARE(findItem(findItem(content, u"librarySearch"_s), u"textField"_s)
                 ->property("placeholderText")
                 .toString(),
        u"10 kategoride ara"_s);
    CHECKED(shoot(u"library_sheet.png"_s));

    typeText(m_view.get(), u"spor"_s);
    QCOMPARE(libraryFlow()->filter(), u"spor"_s);
    QCOMPARE(keysOf(libraryFlow()->categories()),
        (QStringList { u"TR: Spor"_s, u"DE: Sport"_s, u"UK: Sports"_s }));
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    for (const QString& gone : { u"libraryGroupFilter"_s, u"sheetShortcut___all"_s, u"librarySection"_s })
        QVERIFY2(!findVisible(content, gone), qPrintable(gone));
    // The group stays chosen behind the search, so the rows carry no badges.
    QCOMPARE(libraryFlow()->group(), u"DE"_s);
    QVERIFY(findVisible(content, u"sheetCategory_UK: Sports"_s));
    QVERIFY(!findVisible(findVisible(content, u"sheetCategory_UK: Sports"_s), u"sheetBadge"_s));
    // Added to the text already there, so the filter becomes "sporqq" and nothing matches.
    typeText(m_view.get(), u"qq"_s);
    QTRY_VERIFY(findVisible(content, u"libraryEmpty"_s));
    // One Escape closes the sheet although the search field still holds text.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
}

void TestCategoryPicker::librarySheetReturns()
{
    state()->selectCategory(u"TR: Spor"_s);
    QObject* sheet = librarySheet();

    // Dismissed: none, and the selection stays.
    QMetaObject::invokeMethod(sheet, "openLive");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(m_page->property("dismissals").toInt(), 1);
    QCOMPARE(m_page->property("chosenIds").toList(), QVariantList {});
    QCOMPARE(state()->categoryId(), u"TR: Spor"_s);

    // By keys: Tab from the search field to the first shortcut, Down to the next, Enter chooses it.
    QMetaObject::invokeMethod(sheet, "openLive");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTRY_COMPARE(focusName(), u"librarySearch"_s);
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    // The fixture's six groups put the single group button between the search field and the first
    // shortcut; with chips there would be more stops on the way.
    QTRY_COMPARE(focusName(), u"groupButton"_s);
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QCOMPARE(focusName(), u"sheetShortcut___all"_s);
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(focusName(), u"sheetShortcut___fav"_s);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(m_page->property("chosenIds").toList(), QVariantList { u"__fav"_s });
    // Emptied by hand, since the page adds ids up and the next check expects its own id alone.
    m_page->setProperty("chosenIds", QVariantList {});

    // Chosen: the id, once; the sheet selects nothing itself, and opens again with an empty search.
    QMetaObject::invokeMethod(sheet, "openLive");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QCOMPARE(libraryFlow()->filter(), QString());
    QQuickItem* content = contentOf(sheet);
    // In view without changing the group: "TR: Spor" is selected, so the sheet opened on TR, which
    // "TR: Haber" belongs to.
    click(findVisible(content, u"sheetCategory_TR: Haber"_s));
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(m_page->property("chosenIds").toList(), QVariantList { u"TR: Haber"_s });
    // Still the one dismissal from the Escape at the start; the two choices since then have not
    // added to it.
    QCOMPARE(m_page->property("dismissals").toInt(), 1);
    QCOMPARE(state()->categoryId(), u"TR: Spor"_s);
}

ORVIA_WINDOW_TEST_MAIN(TestCategoryPicker)
#include "test_category_picker.moc"
