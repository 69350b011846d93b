/*
 * Checks which signals a category list model sends when its rows or selection change, and what the
 * library sheet flow does with the categories handed to it. The first two cases count signals with
 * spies, next to a QAbstractItemModelTester that watches the model for broken rules while it
 * changes. A spy counts from its creation, so the place where it is made decides which calls it
 * sees. The third case destroys its categories before it reads the flow, then steps through group,
 * filter and a second input.
 */
#include "state/category_list_model.h"
#include "state/library_sheet_flow.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <deque>

using namespace Qt::StringLiterals;
using namespace orvia;

namespace {

// A row's count is the length of its key, so the tests can tell rows apart by number: "a" counts
// 1, "ccc" 3 and "dddd" 4.
QList<CategoryRow> rows(const QStringList& keys)
{
    QList<CategoryRow> result;
    for (const QString& key : keys)
        result.append({ key, key + u" adı"_s, int(key.size()), {}, {} });
    return result;
}

QStringList keysOf(const CategoryListModel& model)
{
    QStringList keys;
    for (const CategoryRow& row : model.rows())
        keys.append(row.key);
    return keys;
}

} // namespace

// The category list model keeps its rows through equal lists and marks the
// selection in place; the library sheet flow keeps its own copy of its input.
class TestCategoryListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void equalRowsKeepTheModel();
    void selectionUpdatesOnlyItsRows();
    void libraryInputIsCopied();
};

void TestCategoryListModel::equalRowsKeepTheModel()
{
    CategoryListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &CategoryListModel::countChanged);

    model.setRows(rows({ u"a"_s, u"bb"_s }));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(counts.count(), 1);
    model.setRows(rows({ u"a"_s, u"bb"_s }));
    QCOMPARE(resets.count(), 1);

    // Same length, another count: a reset, but the number of rows stays.
    QList<CategoryRow> changed = rows({ u"a"_s, u"bb"_s });
    // Replaces the 2 that rows() gave "bb", so one field of one row differs.
    changed[1].count = 9;
    model.setRows(changed);
    QCOMPARE(resets.count(), 2);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(model.data(model.index(1), CategoryListModel::CountRole).toInt(), 9);
    QCOMPARE(model.roleNames().value(CategoryListModel::BadgeRole), QByteArray("badge"));
}

void TestCategoryListModel::selectionUpdatesOnlyItsRows()
{
    CategoryListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rows({ u"a"_s, u"bb"_s, u"ccc"_s }));
    // The spies are made after the first setRows, so the reset of the initial fill is not counted.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy selectedCounts(&model, &CategoryListModel::selectedCountChanged);

    model.setSelectedKey(u"ccc"_s);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 2);
    QCOMPARE(changes.at(0).at(2).value<QList<int>>(), QList<int> { CategoryListModel::SelectedRole });
    QVERIFY(model.data(model.index(2), CategoryListModel::SelectedRole).toBool());
    // This is the count field of the selected row, 3 for "ccc", not the number of selected rows.
    QCOMPARE(model.selectedCount(), 3);
    QCOMPARE(selectedCounts.count(), 1);

    changes.clear();
    model.setSelectedKey(u"a"_s);
    // The row that loses the mark is reported first, then the row that gains it.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 2);
    QCOMPARE(changes.at(1).at(0).toModelIndex().row(), 0);
    QVERIFY(!model.data(model.index(2), CategoryListModel::SelectedRole).toBool());
    QCOMPARE(model.selectedCount(), 1);

    // A key no row has marks nothing; rows that come later with it are marked.
    changes.clear();
    model.setSelectedKey(u"dddd"_s);
    // The one change is row "a" losing its mark.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model.selectedCount(), 0);
    model.setRows(rows({ u"dddd"_s }));
    QVERIFY(model.data(model.index(0), CategoryListModel::SelectedRole).toBool());
    QCOMPARE(model.selectedCount(), 4);
    // The one reset comes from the second setRows; the three selection changes before it caused
    // none.
    QCOMPARE(resets.count(), 1);
}

void TestCategoryListModel::libraryInputIsCopied()
{
    LibrarySheetFlow flow;
    QAbstractItemModelTester tester(
        flow.categories(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    {
        // A deque keeps its elements in place while it grows at the end, so the pointers collected
        // here stay valid until the block ends. A vector could move them.
        std::deque<Category> categories;
        std::vector<const Category*> pointers;
        for (const QString& name : { u"TR: Aksiyon"_s, u"EN: Action"_s, u"TR: Komedi"_s }) {
            categories.emplace_back(name, name);
            pointers.push_back(&categories.back());
        }
        flow.show(groupCategories(pointers), u"EN: Action"_s, {});
    }
    QCOMPARE(flow.group(), u"EN"_s);
    QCOMPARE(keysOf(*flow.categories()), QStringList { u"EN: Action"_s });
    flow.setGroup({});
    // All categories are the groups joined, group after group.
    QCOMPARE(
        keysOf(*flow.categories()), (QStringList { u"TR: Aksiyon"_s, u"TR: Komedi"_s, u"EN: Action"_s }));
    QCOMPARE(flow.categories()->rows().at(1).label, u"Komedi"_s);
    QCOMPARE(flow.categories()->rows().at(1).badge, u"TR"_s);
    // The dotted capital İ has no simple case folding to "i", so the match needs more than a plain
    // case-insensitive comparison.
    flow.setFilter(u"KOMEDİ"_s);
    QCOMPARE(keysOf(*flow.categories()), QStringList { u"TR: Komedi"_s });
    // The hint counts the whole input of three, not the single match the filter leaves.
    QCOMPARE(flow.searchHint(), u"3 kategoride ara"_s);

    // A new input starts with an empty filter and the group of its selection.
    flow.show({}, u"__all"_s, { { u"__all"_s, u"Tümü"_s, u"live_tv"_s, 0 } });
    QCOMPARE(flow.filter(), QString());
    QCOMPARE(flow.group(), QString());
    QCOMPARE(flow.categories()->count(), 0);
    QCOMPARE(keysOf(*flow.shortcuts()), QStringList { u"__all"_s });
    QCOMPARE(flow.groupFilter(), CategoryPickerFlow::GroupFilter::NoFilter);
}

QTEST_GUILESS_MAIN(TestCategoryListModel)
#include "test_category_list_model.moc"
