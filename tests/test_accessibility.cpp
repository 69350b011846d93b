/*
 * Drives the real application window through its first-run, playlists and player screens and
 * checks what an assistive client is told about each. main() restarts the program under the
 * accessibility bus runner before it runs the cases. A case brings a screen up, reads a snapshot
 * of the accessible tree and looks nodes up by role and name. The cases share one view, one fake
 * service and one navigation stack, so their order matters: the first-run case needs a service
 * without playlists, playlistsScreen() then adds one, and playerScreen() begins by popping the
 * page left open.
 */
#include "await_task.h"
#include "quick_support.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state_fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace orvia;
using namespace orvia::testing;
using namespace state_test;

namespace {

// One accessible object as an AT-SPI client reads it.
struct Node {
    int depth = 0;
    QString role;
    QString name;
    QString description;
    bool showing = false;
    bool focusable = false;
};

// Compared whole by firstRunScreen(), so a change of this wording on the screen has to be made
// here too.
const QString noteText
    = u"Orvia yalnızca bir medya oynatıcıdır; içerik sağlamaz veya satmaz. Yalnızca erişim "
      u"hakkına sahip olduğunuz içerikleri ekleyin."_s;

// The tree as the failure message shows it, one object a line.
QString describe(const QList<Node>& nodes)
{
    // A label named Ses at depth 2, without a description and not showing, comes out as four
    // spaces and then label "Ses" [hidden].
    QString text;
    for (const Node& node : nodes)
        text += QString(node.depth * 2, u' ') + node.role + u" \""_s + node.name + u'"'
            + (node.description.isEmpty() ? QString() : u" ("_s + node.description + u')')
            + (node.showing ? QString() : u" [hidden]"_s) + u'\n';
    return text;
}

} // namespace

// The first-run screen and the playlists screen of the real application, read
// by an AT-SPI client (pyatspi, in a process of its own) over an
// accessibility bus of the test's own: every control with its role and name,
// the texts a user reads. Run under run_with_atspi.sh and xvfb-run.
class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstRunScreen_data();
    void firstRunScreen();
    void playlistsScreen();
    void playerScreen();

private:
    // The cases rely on create() returning the state that the running screens use:
    // playlistsScreen() calls runBoot() on it and waits for the gate to change.
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    QQuickItem* navigation() const { return findItem(m_view->rootObject(), u"navigation"_s); }
    // The objectName of the screen that the gate has loaded, or an empty string when there is
    // none.
    QString gateScreen() const;
    // The showing objects of this application, read by the client; empty
    // (and the case failed) when it could not read them.
    QList<Node> readTree();
    // The one showing node of this role and name; fails the case when there
    // is none.
    static const Node* find(const QList<Node>& nodes, const QString& role, const QString& name);
    // Every showing control that takes the focus has a name (Qt names no
    // password field; a scroll bar needs none).
    static void verifyEveryControlNamed(const QList<Node>& nodes);

    // The servers, the folder and the lifecycle stand before m_view because members are destroyed
    // in reverse order: the view goes first, while what its application was given, including a
    // pointer to m_lifecycle, still exists.
    FakeCompanion m_companion;
    FixtureHttpServer m_lists;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    std::unique_ptr<QQuickView> m_view;
};

QString TestAccessibility::gateScreen() const
{
    QQuickItem* loader = findItem(m_view->rootObject(), u"gateScreen"_s);
    // The loader's item is null while nothing is loaded. The empty name returned then lets a
    // QTRY_COMPARE go on polling through a change of screens.
    const QQuickItem* screen = loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    return screen ? screen->objectName() : QString();
}

void TestAccessibility::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") == u"1",
        "Qt exposes its tree only with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    // Two channels, which playlistsScreen() later finds again as the count in the search field's
    // description.
    m_lists.on("GET", "/a.m3u", { .body = m3u({ u"Trt 1"_s, u"Show Tv"_s }) });
    startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle);
    // A minimum below 899 by 800, so that the narrow row of firstRunScreen() can shrink the window
    // that far.
    m_view->setMinimumSize(QSize(360, 480));
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QTRY_COMPARE(gateScreen(), u"firstRunScreen"_s);
}

// The client prints one JSON object a line. Their order is kept, because firstRunScreen() looks at
// the node just before the password field.
QList<Node> TestAccessibility::readTree()
{
    QProcess client;
    // Keeps error output away from the JSON lines and available for the warning below.
    client.setProcessChannelMode(QProcess::SeparateChannels);
    QSignalSpy finished(&client, &QProcess::finished);
    // The client asks this process over D-Bus: the event loop must go on
    // meanwhile, so the wait is a signal wait, never a blocking one.
    client.start(u"/usr/bin/python3"_s,
        { QStringLiteral(ORVIA_ACCESSIBILITY_DIR "/read_tree.py"), QCoreApplication::applicationName(),
            u"30"_s });
    // A client that cannot be started emits no finished signal, so it ends up here as well, after
    // the full 60 s.
    if (!finished.wait(60000)) {
        client.kill();
        client.waitForFinished(2000);
        qWarning("the accessibility client did not end within 60 s");
        return {};
    }
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        qWarning("the accessibility client failed: %s", client.readAllStandardError().constData());
        return {};
    }
    QList<Node> nodes;
    for (const QByteArray& line : client.readAllStandardOutput().split('\n')) {
        // A final newline leaves an empty last piece after the split.
        if (line.trimmed().isEmpty())
            continue;
        // A line that is not a JSON object gives a Node of defaults; it counts as not showing, so
        // find() passes over it.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        nodes.append({ object.value(u"depth"_s).toInt(), object.value(u"role"_s).toString(),
            object.value(u"name"_s).toString(), object.value(u"description"_s).toString(),
            object.value(u"showing"_s).toBool(), object.value(u"focusable"_s).toBool() });
    }
    return nodes;
}

// Returns the first match in the client's order, or nullptr, which the callers check. The pointer
// leads into nodes and is dead once that list is assigned again, as the later cases do for each
// new snapshot.
const Node* TestAccessibility::find(const QList<Node>& nodes, const QString& role, const QString& name)
{
    for (const Node& node : nodes)
        if (node.showing && node.role == role && node.name == name)
            return &node;
    return nullptr;
}

void TestAccessibility::firstRunScreen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("codeLabel");
    // 899 is the last width below the switch to the wide layout at 900, so this row guards the
    // boundary itself.
    QTest::addRow("narrow") << 899 << u"Playlistini ekle"_s << u"Cihaz ID"_s;
    QTest::addRow("wide") << 1280 << u"Telefonla ekle"_s << u"Cihaz ID"_s;
}

void TestAccessibility::firstRunScreen()
{
    QFETCH(int, width);
    QFETCH(QString, heading);
    QFETCH(QString, codeLabel);
    m_view->resize(width, 800);
    QTRY_COMPARE(m_view->width(), width);
    // The wide layout must be gone at 899 and present at 1280. The wait comes before readTree()
    // because the client takes a single snapshot and would otherwise catch the layout of the row
    // before.
    QTRY_COMPARE(findItem(m_view->rootObject(), u"wideFirstRun"_s) != nullptr, width >= 900);

    const QList<Node> nodes = readTree();
    QVERIFY(!nodes.isEmpty());
    const QString tree = describe(nodes);
    const auto expect
        = [&](const QString& role, const QString& name) { return find(nodes, role, name) != nullptr; };
    for (const QString& field : { u"Ad (isteğe bağlı)"_s, u"Sunucu adresi"_s, u"Kullanıcı adı"_s })
        QVERIFY2(expect(u"text"_s, field), qPrintable(field + u" is missing:\n"_s + tree));
    // Qt names no password field; its label is read just before it.
    const auto password = std::find_if(nodes.cbegin(), nodes.cend(),
        [](const Node& node) { return node.showing && node.role == u"password text"; });
    // The test against cbegin() is what makes std::prev() below valid: a password field as the
    // very first node would have none before it.
    QVERIFY2(password != nodes.cend() && password != nodes.cbegin(), qPrintable(tree));
    QCOMPARE(std::prev(password)->name, u"Şifre"_s);
    // find() cannot return nullptr here: the loop above has already left the case if this field
    // was missing from the same snapshot.
    QVERIFY2(find(nodes, u"text"_s, u"Sunucu adresi"_s)->description == u"http://sunucu-adresi.com:8080",
        "the hint is the field's description");
    for (const QString& button : { u"Xtream Codes"_s, u"M3U URL"_s, u"Ekle ve yükle"_s })
        QVERIFY2(expect(u"push button"_s, button), qPrintable(button + u" is missing:\n"_s + tree));
    QVERIFY2(expect(u"heading"_s, heading), qPrintable(tree));
    QVERIFY2(expect(u"heading"_s, u"Yeni playlist"_s), qPrintable(tree));
    // Below the fold of the narrow layout: exposed, though not showing.
    QVERIFY2(std::any_of(nodes.cbegin(), nodes.cend(),
                 [](const Node& node) { return node.role == u"label" && node.name == noteText; }),
        qPrintable(tree));

    const QString code = state()->deviceCode();
    const QString key = state()->deviceKey();
    // Empty values would weaken the checks below: the address would only have to end in "?code=",
    // and a cell with a blank description would match.
    QVERIFY(!code.isEmpty() && !key.isEmpty());
    if (width >= 900) {
        // The code and key with their captions, and the QR code with its address.
        for (const QString& text : { u"CİHAZ ID"_s, code, u"ANAHTAR"_s, key })
            QVERIFY2(expect(u"label"_s, text), qPrintable(text + u" is missing:\n"_s + tree));
        const Node* qr = find(nodes, u"image"_s, u"QR kodu"_s);
        // Only the end of the address is compared, which leaves its host open.
        QVERIFY2(qr && qr->description.endsWith(u"/aktivasyon?code="_s + code), qPrintable(tree));
    } else {
        // Copy buttons named by their captions, the values as descriptions.
        const Node* codeCell = find(nodes, u"push button"_s, u"Cihaz ID"_s);
        // In this layout the code and key are not labels of their own, so they are read from the
        // descriptions.
        const Node* keyCell = find(nodes, u"push button"_s, u"Anahtar"_s);
        QVERIFY2(codeCell && keyCell, qPrintable(tree));
        QCOMPARE(codeCell->description, code);
        QCOMPARE(keyCell->description, key);
    }
    verifyEveryControlNamed(nodes);
}

// A failed check returns from this function only. The case is marked as failed, but its remaining
// steps still run unless the caller wraps the call in CHECKED.
void TestAccessibility::verifyEveryControlNamed(const QList<Node>& nodes)
{
    for (const Node& node : nodes) {
        if (!node.showing || !node.focusable || node.role == u"password text" || node.role == u"scroll bar")
            continue;
        QVERIFY2(
            !node.name.isEmpty(), qPrintable(u"a %1 without a name:\n"_s.arg(node.role) + describe(nodes)));
    }
}

void TestAccessibility::playlistsScreen()
{
    // The application has already started with an empty service, so the new playlist is seen only
    // because runBoot() is run again below; the gate then moves on to the live screen.
    m_companion.setPlaylists({ playlistJson(11, u"Ev listesi"_s, m_lists.url(u"/a.m3u").toString()) });
    m_view->resize(1280, 800);
    awaitTask(state()->runBoot());
    QTRY_COMPARE(gateScreen(), u"liveScreen"_s);

    QList<Node> nodes = readTree();
    QVERIFY(!nodes.isEmpty());
    QString tree = describe(nodes);
    QVERIFY2(find(nodes, u"label"_s, u"Kategoriler"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"push button"_s, u"Playlistler"_s), qPrintable(tree));
    const Node* search = find(nodes, u"text"_s, u"Kanal ara"_s);
    QVERIFY2(search, qPrintable(tree));
    QCOMPARE(search->description, u"2 kanalda ara"_s);
    verifyEveryControlNamed(nodes);

    QQuickItem* manage = findItem(m_view->rootObject(), u"playlistsButton"_s);
    QVERIFY(manage);
    clickCentre(manage);
    // The depth shows that the page was pushed, the busy flag that its transition is over; only
    // then is the tree read and the next click sent.
    QTRY_COMPARE(navigation()->property("depth").toInt(), 2);
    QTRY_VERIFY(!navigation()->property("busy").toBool());

    nodes = readTree();
    QVERIFY(!nodes.isEmpty());
    tree = describe(nodes);
    QVERIFY2(find(nodes, u"heading"_s, u"Playlistler"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"push button"_s, u"Geri"_s), qPrintable(tree));
    const Node* tile = find(nodes, u"push button"_s, u"Ev listesi"_s);
    QVERIFY2(tile, qPrintable(tree));
    // Kind and host alone: neither the port nor the path /a.m3u of the address set above appears.
    QCOMPARE(tile->description, u"M3U · 127.0.0.1"_s);
    QVERIFY2(find(nodes, u"push button"_s, u"Düzenle"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"push button"_s, u"Sil"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"text"_s, u"Sunucu adresi"_s), qPrintable(tree));
    verifyEveryControlNamed(nodes);

    // The delete question: a dialog named by its title, its text and answers.
    QQuickItem* remove
        = findItem(navigation()->property("currentItem").value<QQuickItem*>(), u"deleteButton"_s);
    QVERIFY(remove);
    clickCentre(remove);
    // Searched from the window's content item, not from the root object, since a popup is parented
    // to the window's overlay, outside the root object.
    QTRY_VERIFY(findText(m_view->contentItem(), u"Playlist silinsin mi?"_s));
    nodes = readTree();
    tree = describe(nodes);
    QVERIFY2(find(nodes, u"dialog"_s, u"Playlist silinsin mi?"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"heading"_s, u"Playlist silinsin mi?"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"label"_s, u"Ev listesi"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"push button"_s, u"Vazgeç"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"push button"_s, u"Sil"_s), qPrintable(tree));
    // Escape closes the question without deleting anything, and the wait below keeps the dialog
    // from covering the next case.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!findText(m_view->contentItem(), u"Playlist silinsin mi?"_s));
}

void TestAccessibility::playerScreen()
{
    // Immediate pops run without a transition, so the stack is back at its first page when
    // evaluate() returns, and the depth of 2 that pushPage() waits for is exact.
    QQuickItem* stack = navigation();
    QQmlExpression pop(
        qmlContext(stack), stack, u"{ while (depth > 1) pop(undefined, StackView.Immediate); }"_s);
    pop.evaluate();
    // pushPage() pastes its argument into a QML expression, so the address needs quotation marks
    // of its own inside the string.
    pushPage(stack, u"\"qrc:/Orvia/screens/PlayerScreen.qml\""_s, 2);

    QList<Node> nodes = readTree();
    QVERIFY(!nodes.isEmpty());
    QString tree = describe(nodes);
    for (const QString& button : { u"Kapat"_s, u"Önceki kanal"_s, u"Sonraki kanal"_s, u"Ses ve altyazı"_s })
        QVERIFY2(find(nodes, u"push button"_s, button), qPrintable(button + u" is missing:\n"_s + tree));
    verifyEveryControlNamed(nodes);

    // The tracks sheet of a player without a stream.
    QQuickItem* page = stack->property("currentItem").value<QQuickItem*>();
    clickCentre(findItem(page, u"tracksButton"_s));
    // findItem() walks child items only; the sheet is looked up through the object tree instead,
    // and as a plain QObject, since only its properties are read.
    QObject* sheet = page->findChild<QObject*>(u"tracksSheet"_s);
    QVERIFY(sheet);
    // opened turns true when the enter transition has ended, later than visible, so the sheet is
    // complete when the tree is read.
    QTRY_VERIFY(sheet->property("opened").toBool());
    nodes = readTree();
    tree = describe(nodes);
    QVERIFY2(find(nodes, u"heading"_s, u"Ses"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"heading"_s, u"Altyazı"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"push button"_s, u"Tek ses parçası"_s), qPrintable(tree));
    QVERIFY2(find(nodes, u"push button"_s, u"Kapalı"_s), qPrintable(tree));
    verifyEveryControlNamed(nodes);
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    // The sheet has to be gone before the second Escape, or it would take that key as well; the
    // page then receives it and leaves the stack at depth 1.
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
}

// Starts the program again under the runner, which sets ORVIA_TEST_ATSPI.
int runUnderAtspi(char** argv)
{
    // An array rather than a pointer to a literal, because execv() takes pointers to non-const
    // characters.
    static char runner[] = ORVIA_ACCESSIBILITY_DIR "/run_with_atspi.sh";
    // The runner comes first and this program's own argv follows whole, so the runner finds the
    // program's path as its first argument and the test options after it.
    std::vector<char*> args { runner };
    for (char** arg = argv; *arg; ++arg)
        args.push_back(*arg);
    // execv() finds the end of the list by this null pointer.
    args.push_back(nullptr);
    ::execv(runner, args.data());
    // Reached only when execv() failed, as it does not return otherwise. The exit code 1 reports a
    // failure, not the 77 of a skipped test.
    std::perror("cannot start the accessibility bus runner");
    return 1;
}

int main(int argc, char** argv)
{
    // Without a display there is no restart, and runWindowTest() reports the skip. With one, the
    // variable tells the second run from the first; without that check the program would restart
    // itself endlessly.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("ORVIA_TEST_ATSPI"))
        return runUnderAtspi(argv);
    return runWindowTest(argc, argv, [](QGuiApplication& app, int count, char** arguments) {
        // Set before the cases run, because readTree() hands this name to the client as an
        // argument.
        app.setApplicationName(u"orvia-accessibility-test"_s);
        TestAccessibility test;
        return QTest::qExec(&test, count, arguments);
    });
}

#include "test_accessibility.moc"
