/*
 * Runs the category picker against a booted application state and checks what its lists, captions
 * and signals show after each step. Each test starts with a fresh harness, boots it with one
 * playlist, waits until the expected number of channels has arrived, and only then hands the state
 * to a flow. From there the tests act through the flow or directly on the state, and read the
 * result back from the flow's list models, from signal spies and from the state's selected
 * category.
 */
#include "state/category_list_model.h"
#include "state/category_picker_flow.h"
#include "state/library_sheet_flow.h"
#include "state_harness.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace orvia;
using namespace state_test;

namespace {

// Categories of one group apart in the catalogue: TR, DE, TR again, then one without a prefix.
QByteArray interleavedList()
{
    // Four categories with one channel each, so the tests that load this list wait for 4 channels.
    // The two TR entries are kept apart by DE: a list sorted or clustered by group would give a
    // different order and fail the comparison.
    QByteArray text = "#EXTM3U\n";
    int position = 0;
    for (const char* group : { "TR: Haber", "DE: Sport", "TR: Spor", "Genel" })
        text += QByteArray("#EXTINF:-1 group-title=\"") + group + "\",Kanal " + QByteArray::number(++position)
            + "\nhttp://stream.example/" + QByteArray::number(position) + ".ts\n";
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

// The picker's flow over a booted application state, without QML: the
// shortcut rows, the order of its categories, the group taken once from the
// selection, the texts after hiding and showing.
class TestCategoryPickerFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, so no selection or hidden category carries
    // over from the previous test.
    void init();
    void listsFollowTheCatalogue();
    void groupIsTakenOnceFromTheSelection();
    void hidingAndShowingTell();
    void newChannelsGetTheirRow();

private:
    void boot(const QJsonObject& playlist, qsizetype channels);

    std::unique_ptr<Harness> m_harness;
};

void TestCategoryPickerFlow::init()
{
    m_harness = std::make_unique<Harness>();
    m_harness->lists.on("GET", "/groups.m3u", ScriptedResponse { .body = interleavedList() });
}

void TestCategoryPickerFlow::boot(const QJsonObject& playlist, qsizetype channels)
{
    m_harness->companion.setPlaylists({ playlist });
    m_harness->make();
    m_harness->boot();
    // Loading is asynchronous: this keeps the event loop running for up to 10 seconds until the
    // count matches. On failure the macro returns from this helper only, not from the test that
    // called it.
    QTRY_COMPARE_WITH_TIMEOUT(m_harness->state->channelCount(), channels, 10000);
}

void TestCategoryPickerFlow::listsFollowTheCatalogue()
{
    boot(m_harness->playlist(1, u"/groups.m3u"_s), 4);
    AppState& state = *m_harness->state;
    CategoryPickerFlow flow;
    // Attached while the flow has no state yet, so the model's signals are also checked during its
    // first fill.
    QAbstractItemModelTester tester(
        flow.categories(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    flow.setState(&state);

    QCOMPARE(keysOf(flow.shortcuts()), (QStringList { u"__all"_s, u"__fav"_s, u"__recent"_s }));
    QCOMPARE(flow.shortcuts()->rows().at(0).count, 4);
    QCOMPARE(flow.shortcuts()->selectedCount(), 4);
    // Catalogue order, not group order.
    QCOMPARE(keysOf(flow.categories()),
        (QStringList { u"TR: Haber"_s, u"DE: Sport"_s, u"TR: Spor"_s, u"Genel"_s }));
    // Groups come in order of first appearance. TR holds two categories, DE one, and Genel, which
    // has no prefix, falls under Diğer.
    QCOMPARE(keysOf(flow.groups()), (QStringList { u"TR"_s, u"DE"_s, u"Diğer"_s }));
    QCOMPARE(flow.groups()->rows().at(0).count, 2);
    QCOMPARE(flow.groupFilter(), CategoryPickerFlow::GroupFilter::Chips);
    QCOMPARE(flow.listCaption(), u"Tüm kategoriler"_s);

    // A selection marks its rows in place: the lists keep their rows.
    QSignalSpy resets(flow.categories(), &QAbstractItemModel::modelReset);
    // Both spies are created after the first fill, so they count only what the pick causes: one
    // picked signal and no model reset.
    QSignalSpy picked(&flow, &CategoryPickerFlow::picked);
    flow.pick(u"TR: Spor"_s);
    QCOMPARE(state.categoryId(), u"TR: Spor"_s);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(flow.categories()->selectedCount(), 1);
    QCOMPARE(keysOf(flow.recents()), QStringList { u"TR: Spor"_s });

    flow.setGroup(u"TR"_s);
    QCOMPARE(keysOf(flow.categories()), (QStringList { u"TR: Haber"_s, u"TR: Spor"_s }));
    QCOMPARE(flow.listCaption(), u"TR kategorileri"_s);
    QVERIFY2(flow.recents()->rows().isEmpty(), "no recent categories inside a group");
    // A query of blanks alone does not count as a search.
    flow.setQuery(u"  "_s);
    QVERIFY(!flow.searching());
    // The search ignores case and reaches beyond the chosen group: with TR still set, SPOR also
    // finds DE: Sport. The group chips and shortcut rows give way while it runs.
    flow.setQuery(u"SPOR"_s);
    QVERIFY(flow.searching());
    QCOMPARE(flow.groupFilter(), CategoryPickerFlow::GroupFilter::NoFilter);
    QCOMPARE(keysOf(flow.categories()), (QStringList { u"DE: Sport"_s, u"TR: Spor"_s }));
    QVERIFY(flow.shortcuts()->rows().isEmpty());
}

void TestCategoryPickerFlow::groupIsTakenOnceFromTheSelection()
{
    boot(m_harness->playlist(1, u"/groups.m3u"_s), 4);
    AppState& state = *m_harness->state;
    state.selectCategory(u"DE: Sport"_s);
    CategoryPickerFlow flow;
    flow.setState(&state);
    QCOMPARE(flow.group(), u"DE"_s);
    // The group was settled when the state was set, so a later selection in TR leaves it at DE.
    state.selectCategory(u"TR: Haber"_s);
    QCOMPARE(flow.group(), u"DE"_s);

    // A selection without a prefix names no group the picker takes.
    state.selectCategory(u"Genel"_s);
    CategoryPickerFlow other;
    other.setState(&state);
    QCOMPARE(other.group(), QString());
}

void TestCategoryPickerFlow::hidingAndShowingTell()
{
    boot(m_harness->playlist(1, u"/groups.m3u"_s), 4);
    AppState& state = *m_harness->state;
    CategoryPickerFlow flow;
    flow.setState(&state);
    QSignalSpy told(&flow, &CategoryPickerFlow::notified);

    state.selectCategory(u"DE: Sport"_s);
    // Hiding the selected category moves the selection to __all. Taking the first notification off
    // the spy leaves it empty, so the next check reads the message from showing.
    flow.setHidden(u"DE: Sport"_s, true);
    QCOMPARE(told.takeFirst().at(0).toString(), u"Sport gizlendi"_s);
    QVERIFY(flow.isHidden(u"DE: Sport"_s));
    QCOMPARE(state.categoryId(), u"__all"_s);
    QCOMPARE(keysOf(flow.hiddenCategories()), QStringList { u"DE: Sport"_s });
    // The last category of DE is gone, and with it the group.
    QCOMPARE(keysOf(flow.groups()), (QStringList { u"TR"_s, u"Diğer"_s }));

    flow.setHidden(u"DE: Sport"_s, false);
    QCOMPARE(told.takeFirst().at(0).toString(), u"Kategori gösteriliyor"_s);
    QVERIFY(flow.hiddenCategories()->rows().isEmpty());
    // Showing the category again does not select it again.
    QCOMPARE(state.categoryId(), u"__all"_s);
}

void TestCategoryPickerFlow::newChannelsGetTheirRow()
{
    m_harness->xtream.account(u"/x"_s);
    boot(m_harness->xtreamPlaylist(1, u"/x"_s), 2);
    // A failed wait inside boot does not end this test, so it stops here before reading rows that
    // may not exist, such as the shortcut at index 3.
    if (QTest::currentTestFailed())
        return;
    CategoryPickerFlow flow;
    flow.setState(m_harness->state.get());
    QCOMPARE(keysOf(flow.shortcuts()), (QStringList { u"__all"_s, u"__fav"_s, u"__recent"_s, u"__new"_s }));
    const CategoryRow& fresh = flow.shortcuts()->rows().at(3);
    QCOMPARE(fresh.label, u"Yeni eklenenler"_s);
    QCOMPARE(fresh.count, 2);
    // One category: no groups, no filter, no badges.
    QCOMPARE(flow.groupFilter(), CategoryPickerFlow::GroupFilter::NoFilter);
    QVERIFY(flow.groups()->rows().isEmpty());
    QCOMPARE(flow.categories()->rows().at(0).badge, QString());

    // The library sheet offers the same shortcuts for the live catalogue.
    LibrarySheetFlow sheet;
    sheet.showLive(m_harness->state.get());
    QCOMPARE(keysOf(sheet.shortcuts()), keysOf(flow.shortcuts()));
    QCOMPARE(sheet.selectedId(), u"__all"_s);
}

QTEST_GUILESS_MAIN(TestCategoryPickerFlow)
#include "test_category_picker_flow.moc"
