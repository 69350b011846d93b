/*
 * Feeds small playlists, random bytes and inputs of about 50 MB to the M3U parser and checks the
 * catalogue that comes back. Where a table holds the cases, a row gives the input and the expected
 * result, and channels and categories are flattened to strings so that a mismatch shows the
 * differing record as text. The comma search, the attribute matching and the byte masks are held
 * against a second, simpler or independent computation on random data from fixed seeds. The
 * remaining tests cover who owns the bytes, how long names are cut, and whether deriving on
 * several threads gives the same records as deriving one at a time.
 */
#include "core/m3u_parser.h"
#include "core/m3u_scan.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <cctype>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

using namespace orvia;
using namespace Qt::StringLiterals;

namespace {

// Ends the last part with a line break too, so a case about a missing final break has to spell out
// its bytes itself. A part stops at its first NUL, because it is read as a C string.
QByteArray lines(std::initializer_list<const char*> parts)
{
    QByteArray out;
    for (const char* part : parts)
        out += QByteArray(part) + '\n';
    return out;
}

QString str(Text text)
{
    return text.toQString();
}

// id|number|name|logo|group|url, with "-" for an absent logo.
QString describe(const Channel& c)
{
    // The four texts go in through a single arg() call, which fills its places in one pass. A name
    // that holds something like "%4" is therefore not taken for a placeholder.
    return u"%1|%2|%3|%4|%5|%6"_s.arg(c.id())
        .arg(c.number())
        .arg(str(c.name()), c.logo().present() ? str(c.logo()) : u"-"_s, str(c.categoryId()), str(c.url()));
}

QStringList describeChannels(const Catalog<Channel>& catalog)
{
    QStringList out;
    for (const Channel& c : catalog.items())
        out << describe(c);
    return out;
}

// Gives "name:count" in catalogue order. A category whose id is not its name gets an extra mark,
// so the plain expected strings also check that the two are equal.
QStringList describeCategories(const Catalog<Channel>& catalog)
{
    QStringList out;
    for (const Category& c : catalog.categories())
        out << (c.id() == c.name() ? u"%1:%2"_s : u"%1 (id differs):%2"_s).arg(c.name()).arg(c.count());
    return out;
}

// Compares addresses, not contents: an equal copy stored elsewhere fails. The end may coincide
// with the end of the bytes, as it does for a text that runs to the last byte.
bool inside(Text text, const QByteArray& bytes)
{
    return text.data() >= bytes.constData() && text.data() + text.size() <= bytes.constData() + bytes.size();
}

// The toggle scan exactly as the rule is written.
qsizetype referenceLastComma(std::string_view line)
{
    bool quoted = false;
    // Stays -1 when no comma stands outside quotes. In a,"b,c the quote at 2 never closes, so the
    // comma at 4 is skipped and the result is 1.
    qsizetype last = -1;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ',' && !quoted)
            last = qsizetype(i);
    }
    return last;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. A renamed slot must keep its pair in step, and
// QFETCH must use the column names and types declared there.
class TestM3uParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void channelNumber_data();
    void channelNumber();
    void logo_data();
    void logo();
    void attributesMatchThePattern();
    void lastCommaOutsideQuotes_data();
    void lastCommaOutsideQuotes();
    void lastCommaAgreesWithToggleScan();
    void portableMasksMatchNativeOnes();
    void recordsBorrowTheCataloguesBytes();
    void longNamesAreCutAtACharacter_data();
    void longNamesAreCutAtACharacter();
    void badInputIsHarmless_data();
    void badInputIsHarmless();
    void deriveAllOnThreads_data();
    void deriveAllOnThreads();
};

// Expected channels are written as describe() prints them and categories as describeCategories()
// does. "Diğer" is the group of a channel for which no group was found.
void TestM3uParser::parse_data()
{
    QTest::addColumn<QByteArray>("playlist");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QStringList>("categories");

    // The title starts after the last comma outside quotes. The comma in the quoted tvg-name is
    // skipped, but the one in the bare title counts, so only "International" is left as the name.
    QTest::addRow("comma inside a quoted value") << lines({ "#EXTM3U",
        R"(#EXTINF:-1 tvg-name="CNN, International" group-title="News",CNN, International)", "http://s/1" })
                                                 << QStringList { u"m1|1|International|-|News|http://s/1"_s }
                                                 << QStringList { u"News:1"_s };
    // The quote before "hi" opens a quoted stretch that never closes, so the comma after it does
    // not count and the split stays at the comma before "He".
    QTest::addRow("quote in the title hides later commas")
        << lines({ R"(#EXTINF:-1 tvg-name="X",He said "hi, there)", "http://s/1" })
        << QStringList { u"m1|1|He said \"hi, there|-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    // The number in "Kanal 2" is the channel's position in the catalogue, the same 2 that appears
    // in its id and number.
    QTest::addRow("no comma: tvg-name, then Kanal and the position")
        << lines({ R"(#EXTINF:-1 tvg-name="Fox TV" group-title="G")", "http://s/1",
               R"(#EXTINF:-1 group-title="G")", "http://s/2" })
        << QStringList { u"m1|1|Fox TV|-|G|http://s/1"_s, u"m2|2|Kanal 2|-|G|http://s/2"_s }
        << QStringList { u"G:2"_s };
    // The title is two spaces, which trim to nothing, so it counts as missing.
    QTest::addRow("empty title falls back to tvg-name")
        << lines({ R"(#EXTINF:-1 tvg-name="Fox",  )", "http://s/1" })
        << QStringList { u"m1|1|Fox|-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    // Present but empty differs from absent here: the name stays empty instead of becoming "Kanal
    // 1".
    QTest::addRow("an empty tvg-name is still a name")
        << lines({ R"(#EXTINF:-1 tvg-name="")", "http://s/1" })
        << QStringList { u"m1|1||-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    // The #EXTGRP text is trimmed: "  Spor " gives the group "Spor".
    QTest::addRow("empty group-title takes the following #EXTGRP")
        << lines({ R"(#EXTINF:-1 group-title="",A)", "#EXTGRP:  Spor ", "http://s/1" })
        << QStringList { u"m1|1|A|-|Spor|http://s/1"_s } << QStringList { u"Spor:1"_s };
    QTest::addRow("empty group-title without #EXTGRP")
        << lines({ R"(#EXTINF:-1 group-title="",A)", "http://s/1" })
        << QStringList { u"m1|1|A|-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    QTest::addRow("#EXTGRP before #EXTINF has no effect")
        << lines({ "#EXTGRP:Spor", "#EXTINF:-1,A", "http://s/1" })
        << QStringList { u"m1|1|A|-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    QTest::addRow("group-title wins over #EXTGRP")
        << lines({ R"(#EXTINF:-1 group-title="Haber",A)", "#EXTGRP:Spor", "http://s/1" })
        << QStringList { u"m1|1|A|-|Haber|http://s/1"_s } << QStringList { u"Haber:1"_s };
    // The second #EXTINF clears the group, so B falls back to the default instead of inheriting
    // "Spor" from A.
    QTest::addRow("#EXTGRP lasts until the next #EXTINF")
        << lines({ "#EXTINF:-1,A", "#EXTGRP:Spor", "http://s/1", "#EXTINF:-1,B", "http://s/2" })
        << QStringList { u"m1|1|A|-|Spor|http://s/1"_s, u"m2|2|B|-|Diğer|http://s/2"_s }
        << QStringList { u"Spor:1"_s, u"Diğer:1"_s };
    // An #EXTGRP line with no text still sets a group, the empty one, whereas an empty group-title
    // counts as not given. The category then prints as ":1", with nothing before the colon.
    QTest::addRow("#EXTGRP without text gives an empty group")
        << lines({ "#EXTINF:-1,A", "#EXTGRP:", "http://s/1" }) << QStringList { u"m1|1|A|-||http://s/1"_s }
        << QStringList { u":1"_s };
    // Unlike the #EXTGRP text, a quoted value keeps its spaces, so " News " and "News" would be
    // two categories.
    QTest::addRow("group-title is kept untrimmed")
        << lines({ R"(#EXTINF:-1 group-title=" News ",A)", "http://s/1" })
        << QStringList { u"m1|1|A|-| News |http://s/1"_s } << QStringList { u" News :1"_s };
    // The number comes from Tvg-ChNo while the id still follows the position: m1 with number 7.
    QTest::addRow("keys in any letter case") << lines(
        { R"(#EXTINF:-1 TVG-LOGO="http://l/1.png" Group-Title="G" TVG-Name="N" Tvg-ChNo="7")", "http://s/1" })
                                             << QStringList { u"m1|7|N|http://l/1.png|G|http://s/1"_s }
                                             << QStringList { u"G:1"_s };
    QTest::addRow("a later key overwrites an earlier one")
        << lines({ R"(#EXTINF:-1 group-title="A" tvg-name="x" group-title="B")", "http://s/1" })
        << QStringList { u"m1|1|x|-|B|http://s/1"_s } << QStringList { u"B:1"_s };
    // Attributes are looked for in the whole line, not just before the title. The same text
    // therefore stays in the name and also sets the group.
    QTest::addRow("attributes after the comma count")
        << lines({ R"(#EXTINF:-1,Name group-title="X")", "http://s/1" })
        << QStringList { u"m1|1|Name group-title=\"X\"|-|X|http://s/1"_s } << QStringList { u"X:1"_s };
    // A new #EXTINF starts the entry afresh: neither the group nor the logo of "First" leaks into
    // "Second".
    QTest::addRow("two #EXTINF before one stream line") << lines(
        { R"(#EXTINF:-1 group-title="A" tvg-logo="http://l/a",First)", "#EXTINF:-1,Second", "http://s/1" })
                                                        << QStringList { u"m1|1|Second|-|Diğer|http://s/1"_s }
                                                        << QStringList { u"Diğer:1"_s };
    QTest::addRow("separator takes its stream line and no position")
        << lines({ R"(#EXTINF:-1 group-title="Sports",----- SPORTS -----)", "http://s/0",
               R"(#EXTINF:-1 group-title="News",CNN)", "http://s/1" })
        << QStringList { u"m1|1|CNN|-|News|http://s/1"_s } << QStringList { u"News:1"_s };
    // The parser rules titles out by their first byte before the full test:
    // a separator may start with any mark or with non-ASCII whitespace.
    QTest::addRow("separators of every mark") << lines({ "#EXTINF:-1,### A ###", "http://s/0",
        "#EXTINF:-1,=== B ===", "http://s/0", "#EXTINF:-1,*** C ***", "http://s/0", "#EXTINF:-1,~~~ D ~~~",
        "http://s/0", "#EXTINF:-1,___ E ___", "http://s/0", "#EXTINF:-1,||| F |||", "http://s/0",
        "#EXTINF:-1,\u2022\u2022\u2022 G", "http://s/0", "#EXTINF:-1,\u00A0--- H ---", "http://s/0",
        "#EXTINF:-1,[X] ---", "http://s/1" }) << QStringList { u"m1|1|[X] ---|-|Diğer|http://s/1"_s }
                                              << QStringList { u"Diğer:1"_s };
    // The separator test looks at the title alone. A dashed name that comes from tvg-name as a
    // fallback does not drop the channel.
    QTest::addRow("dashed tvg-name with an empty title is a channel")
        << lines({ R"(#EXTINF:-1 tvg-name="-----",)", "http://s/1" })
        << QStringList { u"m1|1|-----|-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    // Written as raw bytes because the line ends are the point: a carriage return has to be
    // trimmed from the address, and the last line has no break at all yet must still be read.
    QTest::addRow("CRLF and surrounding spaces and tabs")
        << QByteArray("  #EXTM3U\r\n\t#EXTINF:-1 group-title=\"G\" , Name \t\r\n\r\n   http://s/1  \r\n"
                      "#EXTINF:-1,B\r\nhttp://s/2")
        << QStringList { u"m1|1|Name|-|G|http://s/1"_s, u"m2|2|B|-|Diğer|http://s/2"_s }
        << QStringList { u"G:1"_s, u"Diğer:1"_s };
    // The no-break space, the em space, the ideographic space and the byte-order mark are several
    // bytes each in UTF-8. They must be stripped whole, and the mark also where it stands before
    // the address rather than at the start of the input.
    QTest::addRow("Unicode spaces and a byte-order mark")
        << QByteArray("\xEF\xBB\xBF#EXTM3U\n\xC2\xA0#EXTINF:-1,\xE2\x80\x83Name\xC2\xA0\n\xEF\xBB\xBFhttp://"
                      "s/1\xE3\x80\x80\n")
        << QStringList { u"m1|1|Name|-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    QTest::addRow("stream line without #EXTINF")
        << lines({ "#EXTM3U", "http://s/0", "#EXTINF:-1,A", "http://s/1", "http://s/2" })
        << QStringList { u"m1|1|A|-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    QTest::addRow("#EXTINF at the end without a stream line")
        << lines({ "#EXTINF:-1,A", "http://s/1", "#EXTINF:-1,B" })
        << QStringList { u"m1|1|A|-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    // Lines starting with # are not taken for the address, and the comma in the comment line does
    // not disturb the title already read.
    QTest::addRow("other # lines between #EXTINF and the stream")
        << lines({ "#EXTINF:-1,A", "#EXTVLCOPT:http-user-agent=X", "# comment, with comma", "http://s/1" })
        << QStringList { u"m1|1|A|-|Diğer|http://s/1"_s } << QStringList { u"Diğer:1"_s };
    // A comes first although its third channel follows B's first. Channels 1, 2 and 4 make A:3,
    // channels 3 and 6 make B:2, and channel 5 makes C:1.
    QTest::addRow("categories in first-seen order with counts")
        << lines({ R"(#EXTINF:-1 group-title="A",1)", "http://s/1", R"(#EXTINF:-1 group-title="A",2)",
               "http://s/2", R"(#EXTINF:-1 group-title="B",3)", "http://s/3",
               R"(#EXTINF:-1 group-title="A",4)", "http://s/4", R"(#EXTINF:-1 group-title="C",5)",
               "http://s/5", R"(#EXTINF:-1 group-title="B",6)", "http://s/6" })
        << QStringList { u"m1|1|1|-|A|http://s/1"_s, u"m2|2|2|-|A|http://s/2"_s, u"m3|3|3|-|B|http://s/3"_s,
               u"m4|4|4|-|A|http://s/4"_s, u"m5|5|5|-|C|http://s/5"_s, u"m6|6|6|-|B|http://s/6"_s }
        << QStringList { u"A:3"_s, u"B:2"_s, u"C:1"_s };
    // A group spelled out as the default text joins the channels that fell back to it, so there is
    // one category with count 2, not two of the same name.
    QTest::addRow("group text equal to the default")
        << lines({ "#EXTINF:-1,A", "http://s/1", R"(#EXTINF:-1 group-title="Diğer",B)", "http://s/2" })
        << QStringList { u"m1|1|A|-|Diğer|http://s/1"_s, u"m2|2|B|-|Diğer|http://s/2"_s }
        << QStringList { u"Diğer:2"_s };
    // The bytes FF and FE are each invalid UTF-8 and both decode to U+FFFD. Comparing raw bytes
    // alone would give two categories with the same id.
    QTest::addRow("invalid groups that decode alike share a category")
        << lines({ "#EXTINF:-1 group-title=\"\xFF\",A", "http://s/1", "#EXTINF:-1 group-title=\"\xFE\",B",
               "http://s/2" })
        << QStringList { u"m1|1|A|-|\uFFFD|http://s/1"_s, u"m2|2|B|-|\uFFFD|http://s/2"_s }
        << QStringList { u"\uFFFD:2"_s };
    QTest::addRow("header only") << lines({ "#EXTM3U" }) << QStringList {} << QStringList {};
}

void TestM3uParser::parse()
{
    QFETCH(QByteArray, playlist);
    QFETCH(QStringList, channels);
    QFETCH(QStringList, categories);

    const Catalog<Channel> catalog = M3uParser::parse(playlist);
    QCOMPARE(describeChannels(catalog), channels);
    QCOMPARE(describeCategories(catalog), categories);
}

void TestM3uParser::channelNumber_data()
{
    QTest::addColumn<QByteArray>("chno");
    // Qt Test checks the type of a cell against its column, hence the qint64 casts in the rows; a
    // plain 12 would be an int and be refused.
    QTest::addColumn<qint64>("number");

    QTest::addRow("integer") << QByteArray("12") << qint64(12);
    QTest::addRow("surrounding whitespace") << QByteArray(" \t7 ") << qint64(7);
    QTest::addRow("leading zeros") << QByteArray("007") << qint64(7);
    QTest::addRow("negative") << QByteArray("-3") << qint64(-3);
    QTest::addRow("plus sign") << QByteArray("+5") << qint64(5);
    QTest::addRow("largest") << QByteArray("9223372036854775807") << qint64(9223372036854775807LL);
    // One more than the largest qint64. A number that does not fit is treated like text that is
    // not a number, and the channel gets its position, 2, as in the rows below.
    QTest::addRow("too large") << QByteArray("9223372036854775808") << qint64(2);
    QTest::addRow("empty") << QByteArray("") << qint64(2);
    QTest::addRow("sign only") << QByteArray("-") << qint64(2);
    QTest::addRow("trailing letters") << QByteArray("12abc") << qint64(2);
    QTest::addRow("inner space") << QByteArray("1 2") << qint64(2);
    QTest::addRow("decimal") << QByteArray("1.5") << qint64(2);
    QTest::addRow("text") << QByteArray("n/a") << qint64(2);
}

void TestM3uParser::channelNumber()
{
    QFETCH(QByteArray, chno);
    QFETCH(qint64, number);

    // The second channel, so that the position (2) differs from the id's digit rule.
    const QByteArray playlist
        = lines({ "#EXTINF:-1,A", "http://s/1" }) + "#EXTINF:-1 tvg-chno=\"" + chno + "\",B\nhttp://s/2\n";
    const Catalog<Channel> catalog = M3uParser::parse(playlist);
    QCOMPARE(int(catalog.items().size()), 2);
    QCOMPARE(catalog.items()[1].number(), number);
    // The id must stay m2 whatever tvg-chno says, so a playlist with odd or repeated numbers does
    // not change it.
    QCOMPARE(catalog.items()[1].id(), u"m2"_s);
}

void TestM3uParser::logo_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("kept");

    QTest::addRow("web address") << QByteArray("http://l/a.png") << true;
    QTest::addRow("secure web address") << QByteArray("https://l/a.png") << true;
    QTest::addRow("bare file name") << QByteArray("logo.png") << false;
    QTest::addRow("two slashes") << QByteArray("//cdn.example/a.png") << false;
    QTest::addRow("other scheme") << QByteArray("ftp://l/a.png") << false;
    QTest::addRow("empty") << QByteArray("") << false;
}

void TestM3uParser::logo()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, kept);

    const Catalog<Channel> catalog
        = M3uParser::parse("#EXTINF:-1 tvg-logo=\"" + value + "\",A\nhttp://s/1\n");
    QCOMPARE(int(catalog.items().size()), 1);
    const Text logo = catalog.items()[0].logo();
    QCOMPARE(logo.present(), kept);
    if (kept)
        QCOMPARE(str(logo), QString::fromUtf8(value));
}

// The attribute matcher against std::regex with the pattern itself, on lines
// made of the fragments that make matching subtle (keys touching previous
// matches, stray quotes and equals signs, non-ASCII bytes).
void TestM3uParser::attributesMatchThePattern()
{
    static const char* const fragments[] = { "tvg-name", "group-title", "tvg-logo", "TVG-Logo", "Group-TITLE",
        "x", "_", "-", "=", "\"", "=\"", "\"http://l/", " ", "a b", "\xC3\xA9", "'", "9" };
    // The custom delimiter "re" is needed because the pattern itself contains )" and would end a
    // plain raw string early. Group 1 is the key, group 2 the value.
    const std::regex pattern(R"re(([\w-]+)="([^"]*)")re");
    // The fixed seed makes a failing round come back with the same line on the next run.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::string junk;
        // The upper bound is exclusive, so a line gets 1 to 23 fragments.
        const int count = random.bounded(1, 24);
        for (int i = 0; i < count; ++i)
            junk += fragments[random.bounded(int(std::size(fragments)))];
        // No comma anywhere, so the title is absent and tvg-name shows through.
        const std::string line = "#EXTINF:-1 " + junk;

        // An optional keeps "not found" apart from "found but empty", which matters for the name:
        // absent gives "Kanal 1", empty gives an empty name. A later match overwrites an earlier
        // one, as in the parser.
        std::optional<std::string> name, group, logo;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), pattern); it != std::sregex_iterator();
             ++it) {
            // The iterator resumes where the last match ended, so a key may touch the closing
            // quote before it. Lowering its letters mirrors the parser's case-blind keys.
            std::string key = (*it)[1].str();
            for (char& c : key)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (key == "tvg-name")
                name = (*it)[2].str();
            else if (key == "group-title")
                group = (*it)[2].str();
            else if (key == "tvg-logo")
                logo = (*it)[2].str();
        }
        // Testing for "http" is enough here, since the fragment holding those letters continues
        // with "://l/".
        const QString expected
            = u"m1|1|%1|%2|%3|http://s/1"_s.arg(name ? QString::fromStdString(*name) : u"Kanal 1"_s,
                logo && logo->starts_with("http") ? QString::fromStdString(*logo) : u"-"_s,
                group && !group->empty() ? QString::fromStdString(*group) : u"Diğer"_s);

        const Catalog<Channel> catalog = M3uParser::parse(QByteArray::fromStdString(line + "\nhttp://s/1\n"));
        QCOMPARE(int(catalog.items().size()), 1);
        QCOMPARE(describe(catalog.items()[0]), expected);
    }
}

void TestM3uParser::lastCommaOutsideQuotes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qsizetype>("index");

    QTest::addRow("empty") << QByteArray() << qsizetype(-1);
    QTest::addRow("no comma") << QByteArray("#EXTINF:-1 tvg-name=\"A\"") << qsizetype(-1);
    QTest::addRow("one comma") << QByteArray("a,b") << qsizetype(1);
    QTest::addRow("last of several") << QByteArray("a,b,c") << qsizetype(3);
    QTest::addRow("only inside quotes") << QByteArray("\"a,b\"") << qsizetype(-1);
    // Counting from 0, the quotes stand at 2 and 6, so the comma at 4 is inside them and the one
    // at 7 is the answer.
    QTest::addRow("inside quotes skipped") << QByteArray("x=\"a,b\",c") << qsizetype(7);
    QTest::addRow("unclosed quote") << QByteArray("a,\"b,c") << qsizetype(1);
    QTest::addRow("after an empty quoted value") << QByteArray("\"\",a") << qsizetype(2);
    // The comma at 5 lies between two closed pairs, while the later one at 8 is inside the second
    // pair.
    QTest::addRow("between quoted values") << QByteArray("a,\"b\",\"c,d\"") << qsizetype(5);
    QTest::addRow("comma as the last byte") << QByteArray("tvg-name=\"a,b\",") << qsizetype(14);
}

void TestM3uParser::lastCommaOutsideQuotes()
{
    QFETCH(QByteArray, line);
    QFETCH(qsizetype, index);
    QCOMPARE(M3uParser::lastCommaOutsideQuotes(std::string_view(line.constData(), std::size_t(line.size()))),
        index);
}

// The quote counting reads eight bytes at a time; lines of every length and
// alignment are checked against the plain scan.
void TestM3uParser::lastCommaAgreesWithToggleScan()
{
    // Quotes and commas are listed twice, so half the bytes drawn matter to the scan. The NUL and
    // the byte above 127 check that neither ends the line nor upsets the byte comparison.
    static const char alphabet[] = { '"', ',', 'a', ' ', '\0', char(0xC4), '"', ',' };
    QRandomGenerator random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string line(std::size_t(random.bounded(0, 70)), 'x');
        for (char& c : line)
            c = alphabet[random.bounded(int(sizeof alphabet))];
        // Starting 0 to 7 bytes into the string shifts the scan against eight-byte boundaries. The
        // min() below keeps substr from throwing when the line is shorter than the offset.
        const std::size_t offset = std::size_t(random.bounded(0, 8));
        const std::string_view view = std::string_view(line).substr(std::min(offset, line.size()));
        QCOMPARE(M3uParser::lastCommaOutsideQuotes(view), referenceLastComma(view));
    }
}

// Platforms without a native mask instruction take the portable form; here it
// is held against the native one on blocks rich in the two bytes.
void TestM3uParser::portableMasksMatchNativeOnes()
{
    QRandomGenerator random(11);
    char block[32];
    for (int round = 0; round < 20000; ++round) {
        for (char& c : block) {
            const quint32 pick = random.bounded(8);
            // Of eight equally likely picks, two give a quote and two a comma. The other four give
            // a random byte, so values close to the two marks turn up as well.
            c = pick < 2 ? '"' : pick < 4 ? ',' : char(random.bounded(256));
        }
        const m3u_scan::BlockMasks native = m3u_scan::masksAt(block);
        const m3u_scan::BlockMasks portable = m3u_scan::portableMasksAt(block);
        QCOMPARE(portable.quotes, native.quotes);
        QCOMPARE(portable.commas, native.commas);
    }
    // A check against a known value rather than against the other form: 32 quotes must set all 32
    // bits, which would catch both forms being wrong in the same way.
    std::memset(block, '"', sizeof block);
    QCOMPARE(m3u_scan::portableMasksAt(block).quotes, 0xFFFFFFFFu);
    QCOMPARE(m3u_scan::masksAt(block).quotes, 0xFFFFFFFFu);
}

void TestM3uParser::recordsBorrowTheCataloguesBytes()
{
    QByteArray playlist
        = lines({ R"(#EXTINF:-1 tvg-logo="http://l/a.png" group-title="News",CNN)", "http://s/1" });
    const Catalog<Channel> catalog = M3uParser::parse(playlist);
    // The caller changing its own bytes afterwards must not reach the catalogue.
    playlist.fill('z');
    // The bytes were overwritten before this, so a record still pointing into the caller's buffer
    // would show z's instead of its text.
    playlist.clear();

    QCOMPARE(int(catalog.items().size()), 1);
    const Channel& channel = catalog.items()[0];
    // The texts of a record are views into this buffer, so they are usable only while the
    // catalogue's data lives.
    const QByteArray& source = catalog.data().source;
    QVERIFY(inside(channel.name(), source));
    QVERIFY(inside(channel.logo(), source));
    QVERIFY(inside(channel.categoryId(), source));
    QVERIFY(inside(channel.url(), source));
    // describe() reads the id and the texts before the pool is checked, so those reads must not
    // add to it either.
    QCOMPARE(describe(channel), u"m1|1|CNN|http://l/a.png|News|http://s/1"_s);
    // Nothing was copied while parsing: only deriving adds to the pool.
    QCOMPARE(catalog.data().pool.bytesUsed(), std::size_t(0));
}

void TestM3uParser::longNamesAreCutAtACharacter_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("keptBytes");

    // The kept sizes below are worked out by hand for 1024; a new limit stops the build here until
    // they are redone.
    static_assert(M3uParser::MaxNameBytes == 1024);
    const QByteArray dottedI = "\xC4\xB0"; // İ
    const QByteArray euro = "\xE2\x82\xAC";
    const QByteArray television = "\xF0\x9F\x93\xBA";
    QTest::addRow("ASCII at the limit") << QByteArray(1024, 'a') << 1024;
    QTest::addRow("ASCII over the limit") << QByteArray(1025, 'a') << 1024;
    QTest::addRow("two-byte letters ending at the limit") << dottedI.repeated(600) << 1024;
    // One byte plus 511 letters of two bytes makes 1023. The next letter would end at 1025, so it
    // is left out whole.
    QTest::addRow("two-byte letter across the limit") << "x" + dottedI.repeated(600) << 1023;
    QTest::addRow("three-byte letters under the limit") << euro.repeated(341) << 1023;
    // 341 letters take 1023 bytes and the 342nd would end at 1026, so the result equals that of
    // the row above, where nothing is cut.
    QTest::addRow("three-byte letter across the limit") << euro.repeated(342) << 1023;
    // 1 + 255 × 4 = 1021; the 256th letter would end at 1025.
    QTest::addRow("four-byte letter across the limit") << "x" + television.repeated(256) << 1021;
}

void TestM3uParser::longNamesAreCutAtACharacter()
{
    QFETCH(QByteArray, name);
    QFETCH(int, keptBytes);

    // The same text serves as group and title, so one row checks the cut in both places.
    const Catalog<Channel> catalog
        = M3uParser::parse("#EXTINF:-1 group-title=\"" + name + "\"," + name + "\nhttp://s/1\n");
    QCOMPARE(int(catalog.items().size()), 1);
    const Channel& channel = catalog.items()[0];
    const QByteArray kept = name.left(keptBytes);
    QCOMPARE(QByteArray(channel.name().data(), qsizetype(channel.name().size())), kept);
    QCOMPARE(QByteArray(channel.categoryId().data(), qsizetype(channel.categoryId().size())), kept);
    QCOMPARE(catalog.categories()[0].name(), QString::fromUtf8(kept));
    // Half a character at the end would decode to the replacement character, so this guards the
    // expected sizes in the table themselves.
    QVERIFY(!QString::fromUtf8(kept).contains(QChar::ReplacementCharacter));
}

void TestM3uParser::badInputIsHarmless_data()
{
    // input = head + unit repeated `times` + tail; the table itself stays small.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<qsizetype>("times");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("channels");

    constexpr qsizetype Huge = 50 * 1024 * 1024;
    const QByteArray none;
    const QByteArray stream = "\nhttp://s/1\n";
    QByteArray binary(1 << 20, Qt::Uninitialized);
    // The count of 0 channels expected for the random bytes holds for this seed's bytes; with a
    // changing seed the row could not promise it.
    QRandomGenerator random(99);
    for (char& c : binary)
        c = char(random.bounded(256));
    // Kept as an array so that its size is known. A QByteArray made from a plain pointer would
    // stop at the first NUL; the row below passes the size less the literal's closing NUL.
    static const char nul[] = "#EXTINF:-1 group-title=\"A\0B\",Na\0me\nhttp://s/\0/1\n\0\n";

    QTest::addRow("empty input") << none << none << qsizetype(0) << none << 0;
    QTest::addRow("random binary bytes") << binary << none << qsizetype(0) << none << 0;
    // Covers several kinds of bad UTF-8: an overlong form (C0 80), a lead byte without its
    // continuation (C3 28), a surrogate (ED A0 80), a cut sequence (E2 82) and a value above
    // U+10FFFF (F4 90 80 80).
    QTest::addRow("invalid UTF-8 in every field")
        << QByteArray("#EXTINF:-1 tvg-logo=\"http://\xFF\" tvg-name=\"\xC0\x80\" "
                      "group-title=\"\xC3\x28\",\xFF\xFE\xED\xA0\x80 "
                      "name\xE2\x82\n\xF4\x90\x80\x80http://s/1\n")
        << none << qsizetype(0) << none << 1;
    QTest::addRow("NUL bytes inside lines")
        << QByteArray(nul, sizeof nul - 1) << none << qsizetype(0) << none << 1;
    QTest::addRow("a million empty lines") << none << QByteArray("\n") << qsizetype(1000000) << none << 0;
    QTest::addRow("a million CRLF lines inside an entry")
        << QByteArray("#EXTINF:-1,A\n") << QByteArray("\r\n") << qsizetype(1000000)
        << QByteArray("http://s/1") << 1;
    QTest::addRow("50 MB title") << QByteArray("#EXTINF:-1,") << QByteArray("A") << Huge << stream << 1;
    // The repeat count is divided by the bytes in the unit, here three, to keep the input near 50
    // MB.
    QTest::addRow("50 MB title of three-byte letters")
        << QByteArray("#EXTINF:-1,") << QByteArray("\xE2\x82\xAC") << Huge / 3 << stream << 1;
    QTest::addRow("50 MB tvg-name without a title")
        << QByteArray("#EXTINF:-1 tvg-name=\"") << QByteArray("b") << Huge << "\"" + stream << 1;
    QTest::addRow("50 MB group-title")
        << QByteArray("#EXTINF:-1 group-title=\"") << QByteArray("\xC5\x9E\xE2\x82\xAC") << Huge / 5
        << ",A" + stream << 1;
    QTest::addRow("50 MB stream line")
        << QByteArray("#EXTINF:-1,A\nhttp://") << QByteArray("s") << Huge << none << 1;
    QTest::addRow("50 MB without a line break") << none << QByteArray("x") << Huge << none << 0;
    // The line begins a="=" and that is the one full match; each later =" has no key directly
    // before it. The matcher must get past millions of such openings without rescanning the rest
    // of the line each time.
    QTest::addRow("50 MB of attribute openings")
        << QByteArray("#EXTINF:-1 a") << QByteArray("=\"") << Huge / 2 << stream << 1;
    // The opposite load: a="b" matches more than ten million times, each key touching the value
    // before it.
    QTest::addRow("50 MB of keys and quotes")
        << QByteArray("#EXTINF:-1 ") << QByteArray("a=\"b\"") << Huge / 5 << stream << 1;
    // The unit repeats an even number of times, so the final comma is outside quotes and the title
    // after it is empty. The channel still counts, under its fallback name.
    QTest::addRow("50 MB of quotes and commas")
        << QByteArray("#EXTINF:-1 ") << QByteArray("\",") << Huge / 2 << stream << 1;
    QTest::addRow("50 MB separator title")
        << QByteArray("#EXTINF:-1,") << QByteArray("-") << Huge << " X" + stream << 0;
}

void TestM3uParser::badInputIsHarmless()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    QFETCH(qsizetype, times);
    QFETCH(QByteArray, tail);
    QFETCH(int, channels);

    const Catalog<Channel> catalog = M3uParser::parse(head + unit.repeated(times) + tail);
    // Runs the deriving step over the whole catalogue first, so the pool size checked at the end
    // includes what it stored.
    catalog.data().deriveAll();

    QCOMPARE(int(catalog.items().size()), channels);
    QSet<QString> categoryIds;
    int counted = 0;
    for (const Category& category : catalog.categories()) {
        QVERIFY(category.name().toUtf8().size() <= qsizetype(M3uParser::MaxNameBytes));
        (void)category.parsed();
        (void)category.isAdult();
        QVERIFY(category.searchKey().size() <= qsizetype(M3uParser::MaxNameBytes));
        categoryIds.insert(category.id());
        counted += category.count();
    }
    // The category counts must add up to the channels, so none is left out or counted twice.
    QCOMPARE(counted, channels);
    qint64 position = 0;
    for (const Channel& channel : catalog.items()) {
        // Positions run 1, 2, 3 without gaps in catalogue order. The extra parentheses keep the
        // comma in the braces from splitting the macro's arguments.
        QCOMPARE(channel.key(), (ItemKey { 'm', ++position }));
        QVERIFY(categoryIds.contains(str(channel.categoryId())));
        QVERIFY(channel.name().size() <= M3uParser::MaxNameBytes);
        // A search key may be longer than its name, but by no more than four times the name limit.
        QVERIFY(channel.searchKey().size() <= 4 * M3uParser::MaxNameBytes);
        (void)channel.quality();
        (void)channel.initials();
    }
    // Derived texts of bounded names stay small, whatever the input's size.
    QVERIFY2(catalog.data().pool.bytesUsed() < 64 * 1024,
        QByteArray::number(qulonglong(catalog.data().pool.bytesUsed())));
}

void TestM3uParser::deriveAllOnThreads_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("channels");
    // The u suffix matters: the column is unsigned, and a plain 1 would be an int of the wrong
    // type.
    QTest::addRow("one thread") << 1u << 50000;
    QTest::addRow("two threads") << 2u << 50000;
    QTest::addRow("seven threads, uneven slices") << 7u << 50001;
    QTest::addRow("more threads than slices worth it") << 8u << 9000;
}

// Deriving on several threads gives every record exactly what deriving it
// alone gives, whatever the slices, and leaves nothing to derive on first read.
void TestM3uParser::deriveAllOnThreads()
{
    QFETCH(unsigned, threads);
    QFETCH(int, channels);
    // Ten shapes of name, with prefixes, quality words, Turkish and Arabic letters and an invalid
    // byte, so neighbouring records need different work.
    static const char* const Names[]
        = { "TR: TRT %1 HD", "Kanal %1", "DE| Sport %1 FHD", "Çocuk Kuşağı %1", "[FR] France %1 4K",
              "%1 Haber", "UK: BBC %1 (yedek)", "ŞOW %1 SD", "AR: \xD8\xA7\xD9\x84 %1", "Kanal \xff %1" };
    QByteArray body = "#EXTM3U\n";
    for (int i = 0; i < channels; ++i) {
        // Putting the index into the name makes every name different, so a result stored with the
        // wrong record shows up in the comparison.
        const QByteArray name = QByteArray(Names[i % 10]).replace("%1", QByteArray::number(i));
        body += "#EXTINF:-1 group-title=\"G" + QByteArray::number(i % 23) + "\"," + name + "\nhttp://s/"
            + QByteArray::number(i) + "\n";
    }
    const Catalog<Channel> parallel = M3uParser::parse(body);
    parallel.data().deriveAll(threads);
    // Taken before any record is read. The same figure after the loop shows that the reads found
    // everything already derived.
    const std::size_t pooled = parallel.data().pooledBytes();
    // Not derived up front: its records are derived one by one as the loop reads them, which gives
    // the reference values. The loop must therefore run before the two pool sizes are compared.
    const Catalog<Channel> alone = M3uParser::parse(body);
    QCOMPARE(parallel.items().size(), alone.items().size());
    for (std::size_t i = 0; i < alone.items().size(); ++i) {
        const Channel& got = parallel.items()[i];
        const Channel& want = alone.items()[i];
        // Reads the derived values from both catalogues and stops at the first difference, so the
        // message names the first channel that went wrong.
        if (got.displayName() != want.displayName() || got.searchKey() != want.searchKey()
            || got.quality() != want.quality() || got.parsed().prefix != want.parsed().prefix)
            QFAIL(qPrintable(u"channel %1 (%2) derived differently"_s.arg(i).arg(str(want.name()))));
    }
    QCOMPARE(parallel.data().pooledBytes(), pooled);
    // The texts held are the same, wherever they were stored.
    QCOMPARE(pooled, alone.data().pooledBytes());
}

// Starts the tests with a core application and no GUI. The .moc file is included after it because
// the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestM3uParser)
#include "test_m3u_parser.moc"
