/*
 * Checks how categories are grouped by the prefix of their names, and what the picker and the
 * library sheet make of those groups. Grouped turns a list of names into categories and hands
 * pointers to them to groupCategories; the test slots then query the resulting groups. A slot with
 * a _data partner runs once per row of its table. Lists of categories come back as pointers, so
 * idsOf turns them into ids that can be compared in order.
 */
#include "core/category_rules.h"
#include "core/library.h"

#include <QTest>

#include <deque>

using namespace Qt::StringLiterals;
using namespace orvia;

namespace {

// Categories named as a provider names them, grouped as the catalogue groups them.
struct Grouped {
    // Every category is added before the first address is taken, so the pointers passed on keep
    // aiming at elements that stay put. The same text serves as id and name, which lets a test
    // look a category up by the name it wrote.
    explicit Grouped(const QStringList& names)
    {
        for (const QString& name : names)
            categories.emplace_back(name, name);
        std::vector<const Category*> pointers;
        for (const Category& category : categories)
            pointers.push_back(&category);
        groups = groupCategories(pointers);
    }
    // Null for an id that no category carries, such as "__all"; firstGroup passes that null
    // straight to prefixGroupOf.
    const Category* byId(const QString& id) const
    {
        for (const Category& category : categories)
            if (category.id() == id)
                return &category;
        return nullptr;
    }
    std::deque<Category> categories;
    std::vector<CategoryGroup> groups;
};

// Seven names but six groups: TR appears twice, and "Genel" has no prefix and lands in "Diğer".
const QStringList sixGroups { u"TR: Haber"_s, u"TR: Spor"_s, u"DE: Sport"_s, u"UK: Sports"_s,
    u"ARAB: Haber"_s, u"FR: Info"_s, u"Genel"_s };

QStringList idsOf(const std::vector<const Category*>& categories)
{
    QStringList ids;
    for (const Category* category : categories)
        ids.append(category->id());
    return ids;
}

} // namespace

// The enum is a column type in filterMode_data; QTest stores cells and QFETCH reads them back
// through the meta type system. The macro has to stand outside any namespace, hence the qualified
// name.
Q_DECLARE_METATYPE(orvia::GroupFilterMode)

// The rules shared by the category picker and the library sheet.
class TestCategoryRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filterMode_data();
    void filterMode();
    void keysLeaveTheSingleGroupOut_data();
    void keysLeaveTheSingleGroupOut();
    void firstGroup_data();
    void firstGroup();
    void badge_data();
    void badge();
    void shown_data();
    void shown();
    void allKeepsItsOrder();
};

// Rows sit on both sides of each switch: going from 1 to 2 groups brings the chips, from 5 to 6
// the button.
void TestCategoryRules::filterMode_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<GroupFilterMode>("mode");
    QTest::addRow("none") << 0 << GroupFilterMode::None;
    QTest::addRow("one") << 1 << GroupFilterMode::None;
    QTest::addRow("two") << 2 << GroupFilterMode::Chips;
    QTest::addRow("five") << 5 << GroupFilterMode::Chips;
    QTest::addRow("six") << 6 << GroupFilterMode::Button;
}

void TestCategoryRules::filterMode()
{
    QFETCH(int, groups);
    QFETCH(GroupFilterMode, mode);
    QCOMPARE(groupFilterMode(groups), mode);
}

// A lone group gives no keys at all, whether it has a prefix or not. In the last row the two TR
// names still give one TR key.
void TestCategoryRules::keysLeaveTheSingleGroupOut_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("keys");
    QTest::addRow("no prefixes") << QStringList { u"Haber"_s, u"Spor"_s } << QStringList {};
    QTest::addRow("one prefix") << QStringList { u"TR: Haber"_s, u"TR: Spor"_s } << QStringList {};
    QTest::addRow("prefix and none") << QStringList { u"TR: Haber"_s, u"Spor"_s }
                                     << QStringList { u"TR"_s, u"Diğer"_s };
    QTest::addRow("first seen order")
        << sixGroups << QStringList { u"TR"_s, u"DE"_s, u"UK"_s, u"ARAB"_s, u"FR"_s, u"Diğer"_s };
}

void TestCategoryRules::keysLeaveTheSingleGroupOut()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, keys);
    const Grouped grouped(names);
    QCOMPARE(groupKeys(grouped.groups), keys);
}

void TestCategoryRules::firstGroup_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("byPrefix"); // the picker's rule; "-" for none
    QTest::addColumn<QString>("byHolder"); // the library sheet's rule; "-" for none

    QTest::addRow("named group") << sixGroups << u"DE: Sport"_s << u"DE"_s << u"DE"_s;
    // Not a category's id: byId gives null for the picker's rule, and the holder search finds
    // nothing.
    QTest::addRow("special selection") << sixGroups << u"__all"_s << u"-"_s << u"-"_s;
    QTest::addRow("unknown id") << sixGroups << u"XX: Yok"_s << u"-"_s << u"-"_s;
    // Without a prefix the picker has no group to take; the sheet takes "Diğer", which holds it.
    QTest::addRow("no prefix") << sixGroups << u"Genel"_s << u"-"_s << u"Diğer"_s;
    // The prefix DE is there, yet both rules say none, since a lone group is not offered as a
    // filter.
    QTest::addRow("single group") << QStringList { u"DE: Sport"_s, u"DE: Film"_s } << u"DE: Sport"_s << u"-"_s
                                  << u"-"_s;
}

void TestCategoryRules::firstGroup()
{
    QFETCH(QStringList, names);
    QFETCH(QString, selected);
    QFETCH(QString, byPrefix);
    QFETCH(QString, byHolder);
    const Grouped grouped(names);
    QCOMPARE(prefixGroupOf(grouped.groups, grouped.byId(selected)).value_or(u"-"_s), byPrefix);
    QCOMPARE(groupHolding(grouped.groups, selected).value_or(u"-"_s), byHolder);
}

void TestCategoryRules::badge_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("badge");
    QTest::addRow("two letters") << u"TR"_s << u"TR"_s;
    QTest::addRow("three letters") << u"USA"_s << u"USA"_s;
    QTest::addRow("four letters") << u"ARAB"_s << u"ARA"_s;
    QTest::addRow("empty") << QString() << QString();
    // U+1F4FA takes two UTF-16 units, so this badge of three characters is four units long;
    // cutting at three units would drop the B.
    QTest::addRow("characters beyond the BMP count once") << u"\U0001F4FAABC"_s << u"\U0001F4FAAB"_s;
}

void TestCategoryRules::badge()
{
    QFETCH(QString, prefix);
    QFETCH(QString, badge);
    QCOMPARE(groupBadge(prefix), badge);
}

void TestCategoryRules::shown_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("group"); // empty: none
    QTest::addColumn<QStringList>("ids");

    QTest::addRow("all") << QString() << QString() << sixGroups;
    QTest::addRow("one group") << QString() << u"TR"_s << QStringList { u"TR: Haber"_s, u"TR: Spor"_s };
    QTest::addRow("vanished group") << QString() << u"US"_s << QStringList {};
    // With a query the group FR has no effect: matches from TR, DE and UK come back in catalogue
    // order.
    QTest::addRow("query across groups, group ignored")
        << u"SPOR"_s << u"FR"_s << QStringList { u"TR: Spor"_s, u"DE: Sport"_s, u"UK: Sports"_s };
    QTest::addRow("query folds, raw name")
        << u"HABER"_s << QString() << QStringList { u"TR: Haber"_s, u"ARAB: Haber"_s };
    QTest::addRow("prefix is part of the raw name")
        << u"uk"_s << QString() << QStringList { u"UK: Sports"_s };
    // Two spaces count as no query, so the group applies again; searched for literally they would
    // match none of the names.
    QTest::addRow("blank query is none")
        << u"  "_s << u"TR"_s << QStringList { u"TR: Haber"_s, u"TR: Spor"_s };
    QTest::addRow("no match") << u"yok"_s << QString() << QStringList {};
}

void TestCategoryRules::shown()
{
    QFETCH(QString, query);
    QFETCH(QString, group);
    QFETCH(QStringList, ids);
    const Grouped grouped(sixGroups);
    // An empty cell means that no group was chosen, which is passed as nullopt and not as a group
    // with an empty key.
    const std::optional<QString> chosen = group.isEmpty() ? std::nullopt : std::optional(group);
    std::vector<const Category*> all;
    for (const Category& category : grouped.categories)
        all.push_back(&category);
    QCOMPARE(idsOf(shownCategories(grouped.groups, all, query, chosen)), ids);
}

// The picker lists `all` as given (catalogue order); the library sheet joins its groups.
void TestCategoryRules::allKeepsItsOrder()
{
    // TR and DE are interleaved so that the two orders differ: as given it is TR, DE, TR, while
    // joining the groups puts both TR names before DE.
    const Grouped grouped({ u"TR: Haber"_s, u"DE: Sport"_s, u"TR: Spor"_s });
    std::vector<const Category*> catalogueOrder;
    for (const Category& category : grouped.categories)
        catalogueOrder.push_back(&category);
    QCOMPARE(idsOf(shownCategories(grouped.groups, catalogueOrder, {}, std::nullopt)),
        (QStringList { u"TR: Haber"_s, u"DE: Sport"_s, u"TR: Spor"_s }));
    QCOMPARE(idsOf(shownCategories(grouped.groups, catalogueOrder, u"spor"_s, std::nullopt)),
        (QStringList { u"DE: Sport"_s, u"TR: Spor"_s }));
    QCOMPARE(idsOf(joinedCategories(grouped.groups)),
        (QStringList { u"TR: Haber"_s, u"TR: Spor"_s, u"DE: Sport"_s }));
    QCOMPARE(idsOf(shownCategories(grouped.groups, catalogueOrder, {}, u"TR"_s)),
        (QStringList { u"TR: Haber"_s, u"TR: Spor"_s }));
}

// No window system is needed, so a core application is enough. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCategoryRules)
#include "test_category_rules.moc"
