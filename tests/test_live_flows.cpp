// The live screen's flows without a window: the search with its debounce and
// result views, the selection's chips, headers and sort, and their labels.

#include "state_fixtures.h"
#include "state_harness.h"

#include "core/live_labels.h"
#include "state/app_state.h"
#include "state/live_search.h"
#include "state/live_selection.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace state_test;

namespace {

// Channels in two groups: "Haber" channels, "Spor" channels and a number of
// channels called "Aranan N".
QByteArray catalogue(int searched)
{
    // Each entry is an #EXTINF line with its group, then an address numbered by the hash of the
    // name, so different names get different addresses unless their hashes collide.
    QByteArray text = "#EXTM3U\n";
    const auto add = [&text](const QString& group, const QString& name) {
        text += "#EXTINF:-1 group-title=\"" + group.toUtf8() + "\"," + name.toUtf8() + "\nhttp://s/"
            + QByteArray::number(qHash(name)) + ".ts\n";
    };
    // The tests rely on these exact groups and counts: two channels in "TR: Spor" give the " · 2"
    // and "  2" endings expected further down. Adding or renaming a channel here changes those
    // results.
    for (const QString& name : { u"Trt Haber"_s, u"Cnn Türk"_s, u"Haber Global"_s })
        add(u"TR: Haber"_s, name);
    for (const QString& name : { u"Trt Spor"_s, u"Spor Smart"_s })
        add(u"TR: Spor"_s, name);
    // With the default of 0 nothing is added, so the "Diğer" group does not appear in the
    // playlist.
    for (int i = 1; i <= searched; ++i)
        add(u"Diğer"_s, u"Aranan %1"_s.arg(i));
    return text;
}

// One booted app state with a search and a selection attached to it. The playlist answer has to be
// scripted before the boot, and the state pointer is handed on only after make() and boot(). Each
// test builds its own harness, so nothing carries over between tests.
struct LiveHarness {
    explicit LiveHarness(int searched = 0)
    {
        h.lists.on("GET", "/live.m3u", ScriptedResponse { .body = catalogue(searched) });
        h.registered();
        h.companion.setPlaylists({ h.playlist(1, u"/live.m3u"_s) });
        h.make();
        h.boot();
        search.setState(h.state.get());
        selection.setState(h.state.get());
        h.state->selectCategory(LiveCatalog::AllId);
    }

    // Finds a channel by its display name, since the tests do not know the ids. The first match
    // wins, and an unknown name gives an empty id instead of a failure.
    QString idOf(const QString& name) const
    {
        const ChannelList all = h.state->live().allChannels();
        for (const Channel* channel : all)
            if (channel->displayName().toQString() == name)
                return channel->id();
        return {};
    }
    // Compares with the parsed name, which has no prefix: the group "TR: Spor" is found as "Spor".
    // Only visible categories are looked through.
    QString categoryIdOf(const QString& title) const
    {
        for (const Category* category : h.state->live().visibleCategories())
            if (category->parsed().name == title)
                return category->id();
        return {};
    }

    // Has to stay above the other two members: the search takes its clock from here while it is
    // built, and members are destroyed in reverse order, so the state outlives the search and the
    // selection that point to it.
    mutable Harness h;
    LiveSearch search { h.clock, nullptr };
    LiveSelection selection;
};

// Reads the names through the model's role in row order, so comparing the whole list also checks
// the order.
QStringList names(const ChannelListModel& model)
{
    QStringList found;
    for (int row = 0; row < model.count(); ++row)
        found.append(model.data(model.index(row), ChannelListModel::NameRole).toString());
    return found;
}

} // namespace

class TestLiveFlows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultsTitle_data();
    void resultsTitle();
    void labels();
    void quickChips_data();
    void quickChips();

    void typingWithinTheDebounceSearchesOnce();
    void emptyQueriesShowTheRecentChannels();
    void resultsWithCategoryChips();
    void searchLimit_data();
    void searchLimit();
    void choosingAChipSelectsAndEndsTheSearch();

    void headersFollowTheSelection();
    void sortTogglesAndSaysSo();
    void clearingRecents();
};

void TestLiveFlows::resultsTitle_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("title");
    // The limit passed by the test is 300. A count below it is shown exactly, while reaching it
    // adds a plus, because a full list cannot tell whether more would have matched.
    QTest::addRow("one") << 1 << u"KANALLAR · 1"_s;
    QTest::addRow("just under the limit") << 299 << u"KANALLAR · 299"_s;
    QTest::addRow("at the limit") << 300 << u"KANALLAR · 300+"_s;
}

void TestLiveFlows::resultsTitle()
{
    QFETCH(int, count);
    QFETCH(QString, title);
    QCOMPARE(channelResultsTitle(count, 300), title);
}

void TestLiveFlows::labels()
{
    QCOMPARE(categoryChipLabel(u"TR"_s, u"Haber"_s, 12), u"TR · Haber  12"_s);
    // Without a prefix the " · " separator goes too, and the count still follows after two spaces.
    QCOMPARE(categoryChipLabel(std::nullopt, u"Belgesel"_s, 3), u"Belgesel  3"_s);
    QCOMPARE(noResultsText(u"xyz"_s), u"\"xyz\" için sonuç yok"_s);
    QCOMPARE(liveSortLabel(u"az"_s), u"A-Z"_s);
    QCOMPARE(liveSortLabel(u"default"_s), u"Liste sırası"_s);
    QCOMPARE(nextLiveSort(u"az"_s), u"default"_s);
    QCOMPARE(nextLiveSort(u"default"_s), u"az"_s);
}

void TestLiveFlows::quickChips_data()
{
    QTest::addColumn<bool>("favorites");
    QTest::addColumn<bool>("recents");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<int>("recentCategories");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("ids");

    QTest::addRow("nothing to offer") << false << false << false << 0 << u"__all"_s << QStringList {};
    QTest::addRow("all three, in order")
        << true << true << true << 0 << u"__all"_s << QStringList { u"__fav"_s, u"__recent"_s, u"__new"_s };
    // Favorites and recents both exist, but the favorites chip is dropped as selected, and with no
    // new channels only "__recent" remains.
    QTest::addRow("the selected one is left out")
        << true << true << false << 0 << u"__fav"_s << QStringList { u"__recent"_s };
    QTest::addRow("at most four recent categories")
        << false << false << false << 5 << u"__all"_s << QStringList { u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s };
    // c5 does not move up into the free place: the first four, c1 to c4, are taken and then c2 is
    // removed, leaving three chips.
    QTest::addRow("a selected recent category is left out")
        << false << false << false << 5 << u"c2"_s << QStringList { u"c1"_s, u"c3"_s, u"c4"_s };
}

void TestLiveFlows::quickChips()
{
    QFETCH(bool, favorites);
    QFETCH(bool, recents);
    QFETCH(bool, fresh);
    QFETCH(int, recentCategories);
    QFETCH(QString, selected);
    QFETCH(QStringList, ids);

    QuickChipInput input { .hasFavorites = favorites,
        .hasRecentChannels = recents,
        .hasNewChannels = fresh,
        .recentCategories = {},
        .selectedId = selected };
    for (int i = 1; i <= recentCategories; ++i)
        input.recentCategories.append({ u"c%1"_s.arg(i), u"Kategori %1"_s.arg(i) });
    QStringList chipIds;
    // The namespace is needed because the test method of the same name hides the free function
    // inside this class.
    for (const ChipEntry& chip : orvia::quickChips(input))
        chipIds.append(chip.id);
    QCOMPARE(chipIds, ids);
}

void TestLiveFlows::typingWithinTheDebounceSearchesOnce()
{
    LiveHarness t;
    QSignalSpy searched(&t.search, &LiveSearch::searched);

    // The second text comes 100 ms after the first and starts the wait again. One millisecond
    // before its end, 99 ms more than a full debounce has passed since "t", so a timer that was
    // not restarted would already have searched.
    t.search.setText(u"t"_s);
    t.h.clock->advance(100ms);
    t.search.setText(u"trt"_s);
    t.h.clock->advance(LiveSearch::Debounce - 1ms);
    QCOMPARE(searched.size(), 0);
    QCOMPARE(t.search.query(), QString());
    t.h.clock->advance(1ms);

    QCOMPARE(searched.size(), 1);
    QCOMPARE(t.search.query(), u"trt"_s);
    QCOMPARE(t.search.view(), LiveSearch::View::Results);
    QVERIFY(names(*t.search.channels()).contains(u"Trt Haber"_s));
}

void TestLiveFlows::emptyQueriesShowTheRecentChannels()
{
    LiveHarness t;
    // Text made of spaces counts as an empty query, and with nothing watched yet the view is
    // NoRecent.
    t.search.setText(u"   "_s);
    t.h.clock->advance(LiveSearch::Debounce);
    QCOMPARE(t.search.view(), LiveSearch::View::NoRecent);

    // The view is read again without new typing, so it has to follow the state by itself. The
    // channel remembered last comes first.
    for (const QString& name : { u"Trt Haber"_s, u"Trt Spor"_s })
        t.h.state->rememberChannel(t.idOf(name));
    QCOMPARE(t.search.view(), LiveSearch::View::Recent);
    QCOMPARE(names(*t.search.recent()), (QStringList { u"Trt Spor"_s, u"Trt Haber"_s }));

    // Emptying the field shows them at once, without waiting for the debounce.
    t.search.setText(u"spor"_s);
    t.h.clock->advance(LiveSearch::Debounce);
    QCOMPARE(t.search.view(), LiveSearch::View::Results);
    t.search.clear();
    QCOMPARE(t.search.query(), QString());
    QCOMPARE(t.search.view(), LiveSearch::View::Recent);
}

void TestLiveFlows::resultsWithCategoryChips()
{
    LiveHarness t;
    t.search.setText(u"spor"_s);
    t.h.clock->advance(LiveSearch::Debounce);

    const ChipListModel& chips = *t.search.categories();
    // "spor" matches one category as well as two channels, and the chip carries the category's own
    // channel count.
    QCOMPARE(chips.count(), 1);
    QCOMPARE(chips.chips().first().label, u"TR · Spor  2"_s);
    QCOMPARE(t.search.channelsTitle(), u"KANALLAR · 2"_s);

    // A query without matches also has to empty the chips left by the previous one.
    t.search.setText(u"qqqq"_s);
    t.h.clock->advance(LiveSearch::Debounce);
    QCOMPARE(t.search.view(), LiveSearch::View::NoResults);
    QCOMPARE(t.search.noResultsText(), u"\"qqqq\" için sonuç yok"_s);
    QCOMPARE(t.search.categories()->count(), 0);
}

void TestLiveFlows::searchLimit_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("title");
    QTest::addRow("299") << 299 << u"KANALLAR · 299"_s;
    // Exactly 300 channels match here, so none is cut off, yet the title still shows the plus.
    QTest::addRow("300") << 300 << u"KANALLAR · 300+"_s;
}

void TestLiveFlows::searchLimit()
{
    QFETCH(int, channels);
    QFETCH(QString, title);
    LiveHarness t(channels);
    t.search.setText(u"aranan"_s);
    t.h.clock->advance(LiveSearch::Debounce);
    QCOMPARE(t.search.channels()->count(), channels);
    QCOMPARE(t.search.channelsTitle(), title);
}

void TestLiveFlows::choosingAChipSelectsAndEndsTheSearch()
{
    LiveHarness t;
    t.search.setText(u"spor"_s);
    t.h.clock->advance(LiveSearch::Debounce);
    // Copied before the choice, because ending the search can change the chip list it comes from.
    const QString id = t.search.categories()->chips().first().id;

    t.search.chooseCategory(id);

    // The clock is not advanced after the choice, so the category, the text and the query must all
    // change at once.
    QCOMPARE(t.h.state->categoryId(), id);
    QVERIFY(t.search.text().isEmpty());
    QVERIFY(t.search.query().isEmpty());
}

void TestLiveFlows::headersFollowTheSelection()
{
    LiveHarness t;
    t.h.state->selectCategory(t.categoryIdOf(u"Spor"_s));
    QCOMPARE(t.selection.listTitle(), t.h.state->selectionLabel() + u" · 2"_s);
    QVERIFY(t.selection.headerSorts());
    QVERIFY(!t.selection.canClearRecents());

    // Sorting and clearing trade places here: an empty recent list offers the sort, and one
    // remembered channel replaces it with the clear action.
    t.h.state->selectCategory(LiveCatalog::RecentId);
    QVERIFY2(t.selection.headerSorts(), "an empty recent list keeps the sort button");
    QVERIFY(!t.selection.canClearRecents());
    QCOMPARE(t.selection.emptyKind(), LiveSelection::EmptyKind::NoRecent);
    t.h.state->rememberChannel(t.idOf(u"Trt Haber"_s));
    QVERIFY(t.selection.canClearRecents());
    QVERIFY(!t.selection.headerSorts());
    QCOMPARE(t.selection.recentSummary(), u"Son izlediğin 1 kanal"_s);

    t.h.state->selectCategory(LiveCatalog::NewId);
    QVERIFY(!t.selection.headerSorts());
    t.h.state->selectCategory(LiveCatalog::FavoritesId);
    QCOMPARE(t.selection.emptyKind(), LiveSelection::EmptyKind::NoFavorites);

    // The selected quick chip is not offered.
    t.h.state->toggleFavorite(t.idOf(u"Trt Spor"_s));
    // A favorite exists by now, so its chip is missing because it is selected and not for lack of
    // favorites. The recents chip comes from the channel remembered above.
    QStringList chipIds;
    for (const ChipEntry& chip : t.selection.quickChipModel()->chips())
        chipIds.append(chip.id);
    QVERIFY(!chipIds.contains(LiveCatalog::FavoritesId));
    QVERIFY(chipIds.contains(LiveCatalog::RecentId));
}

void TestLiveFlows::sortTogglesAndSaysSo()
{
    LiveHarness t;
    QSignalSpy sorted(&t.selection, &LiveSelection::sorted);
    QCOMPARE(t.selection.sortTooltip(), u"Sıralama · Liste sırası"_s);

    t.selection.toggleSort();
    // Waits with the event loop running, since the signal may come after toggleSort() has
    // returned. The spy keeps counting, so the second toggle is expected as entry 1 of 2.
    QTRY_COMPARE(sorted.size(), 1);
    QCOMPARE(sorted.at(0).at(0).toString(), u"Sıralama: A-Z"_s);
    QVERIFY(t.selection.sortedAz());
    QCOMPARE(t.selection.sortTooltip(), u"Sıralama · A-Z"_s);

    t.selection.toggleSort();
    QTRY_COMPARE(sorted.size(), 2);
    QCOMPARE(sorted.at(1).at(0).toString(), u"Sıralama: Liste sırası"_s);
    QVERIFY(!t.selection.sortedAz());
}

void TestLiveFlows::clearingRecents()
{
    LiveHarness t;
    // The spy is connected before the clearing, as it records only signals sent after it was made.
    QSignalSpy cleared(&t.selection, &LiveSelection::recentsCleared);
    t.h.state->rememberChannel(t.idOf(u"Trt Haber"_s));

    t.selection.clearRecents();

    QVERIFY(t.h.state->live().recentChannelIds().isEmpty());
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(cleared.at(0).at(0).toString(), u"Son izlenenler temizlendi"_s);
}

// Runs on a core application without a display, which still gives the waiting checks an event
// loop. The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLiveFlows)
#include "test_live_flows.moc"
