/*
 * Checks the built-in help: each numeric context maps through helpPageFor to a page in the :/help
 * resources, and every listed page, link and anchor exists. It also checks that the help window
 * keeps history, filters its index and finds text, and that F1 reaches a HelpViewer with the
 * context nearest the focused widget or open menu item. Data-driven slots feed their rows through
 * QTest columns. Tests that watch requests put RecordingViewer or RecordingOpener in place through
 * ScopedService. Tests that press F1 install a HelpKeyFilter on the application and remove it
 * before comparing. Page text is read straight from the resources, so a page that is not compiled
 * in reads as empty text.
 */
#include "shell/help_window.h"
#include "util/help_topics.h"
#include "util/system_services.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace tovik;

namespace {

// Every page and the stylesheet are looked up under the :/help/ resource prefix, so tests see
// exactly what is compiled in; "backup.html" becomes ":/help/backup.html".
QString resourcePath(const QString& file) {
    return QStringLiteral(":/help/") + file;
}

// Reads a page as UTF-8; a page that cannot be opened yields an empty string, which callers check
// for instead of failing on a read.
QString pageText(const QString& file) {
    QFile page(resourcePath(file));
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(page.readAll());
}

// An anchor counts whether the page marks it with a name attribute or with an id, so either form
// satisfies a link such as backup.html#restore.
bool hasAnchor(const QString& text, const QString& anchor) {
    return text.contains(QStringLiteral("name=\"%1\"").arg(anchor)) ||
           text.contains(QStringLiteral("id=\"%1\"").arg(anchor));
}

// Notes every topic asked for instead of showing it.
class RecordingViewer final : public HelpViewer {
public:
    // Each request is appended in order, so a test can compare the whole list and catch a
    // duplicate or missing request as well as a wrong number.
    void showTopic(int context) override { topics.append(context); }
    // Contents and index requests are dropped; only topic numbers are checked through this viewer.
    void showContents() override {}
    void showIndex() override {}
    QList<int> topics;
};

// Records each URL handed to the desktop and reports success, so links to outside addresses can be
// checked without starting anything.
class RecordingOpener final : public ShellOpener {
public:
    bool open(const QUrl& target) override {
        opened.append(target);
        return true;
    }
    QList<QUrl> opened;
};

// Contexts travel as a dynamic property named by kHelpContextProperty, set here on widgets,
// windows and actions alike for the F1 tests to find.
void setContext(QObject* object, int context) {
    object->setProperty(kHelpContextProperty, context);
}

} // namespace

// Qt Test runs each private slot as a test; a slot with a _data twin runs once per row added
// there.
class TestHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contextsOpenTheirPage_data();
    void contextsOpenTheirPage();
    void unknownContextsOpenTheContents();
    void everyPageIsBuiltIn();
    void linksBetweenPagesResolve();
    void topicZeroOpensNothing();
    void windowShowsTopicIndexAndFinds();
    void linksOfPagesAndOutsideAddresses();
    void helpOfAModalDialogIsNotBlocked();
    void f1FindsTheContext_data();
    void f1FindsTheContext();
    void f1OnAnOpenMenuAsksForItsItem();
    void f1IsNotTakenByAnActionShortcut();
    void pagesDescribeTheProgramAsItIs();
    void escapeAndCtrlWCloseTheWindow_data();
    void escapeAndCtrlWCloseTheWindow();
};

// Each row becomes a test named after its context number; several contexts share one page, and a
// target that carries a fragment also has its anchor checked.
void TestHelp::contextsOpenTheirPage_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    // The numbers the windows and actions carry, and where a reader expects to land.
    const QList<std::pair<int, const char*>> rows = {
        {10, "index.html"},
        {180, "whats_new.html"},
        {210, "main_window.html"},
        {215, "main_window.html"},
        {420, "backup.html"},
        {430, "backup.html"},
        {435, "tools.html"},
        {450, "tools.html"},
        {456, "navigator.html"},
        {470, "tools.html"},
        {510, "records.html"},
        {515, "records.html"},
        {530, "maintenance.html"},
        {532, "maintenance.html"},
        {534, "maintenance.html"},
        {536, "maintenance.html"},
        {2470, "search.html"},
        {2494, "records.html"},
        {4105, "options.html"},
        {4110, "options.html"},
        {4112, "options.html"},
        {4113, "options.html"},
        {4114, "options.html"},
        {4120, "options.html"},
        {4150, "security.html"},
        {15010, "getting_started.html"},
        {15050, "getting_started.html"},
        {15110, "faq.html"},
        {24910, "import_export.html"},
        {24920, "import_export.html"},
        {24922, "import_export.html"},
        {24924, "import_export.html"},
        {24926, "import_export.html"},
        {24928, "import_export.html"},
        {24950, "records.html"},
        {24960, "import_export.html"},
        {24961, "import_export.html"},
        {24962, "import_export.html"},
        {24963, "import_export.html"},
        {24964, "import_export.html"},
        {24965, "import_export.html"},
        {32010, "records.html"},
        {47011, "tools.html"},
        {47013, "tools.html"},
        {47030, "tools.html"},
    };
    // addRow formats the row name from the number, so row "430" expects backup.html and a failure
    // names the context directly.
    for (const auto& [context, page] : rows)
        QTest::addRow("%d", context) << context << QString::fromLatin1(page);
}

// The target may carry a fragment, as in backup.html#restore, so helpPageFile strips it before the
// page comparison; the context must also appear in helpContexts, and the page must have text.
void TestHelp::contextsOpenTheirPage() {
    QFETCH(int, context);
    QFETCH(QString, page);
    const QString target = helpPageFor(context);
    QCOMPARE(helpPageFile(target), page);
    QVERIFY(helpContexts().contains(context));
    const QString text = pageText(page);
    QVERIFY2(!text.isEmpty(), qPrintable(page));
    // section('#', 1) takes what follows the first #, the anchor name alone.
    if (target.contains(QLatin1Char('#')))
        QVERIFY2(hasAnchor(text, target.section(QLatin1Char('#'), 1)), qPrintable(target));
}

// Numbers with no mapping, including a negative one and a very large one, fall back to the
// contents page instead of an empty target; then every known context must land on a file that
// exists.
void TestHelp::unknownContextsOpenTheContents() {
    for (const int context : {1, 11, 999, 99999, -4})
        QCOMPARE(helpPageFor(context), QStringLiteral("index.html"));
    for (const int context : helpContexts())
        QVERIFY2(QFile::exists(resourcePath(helpPageFile(helpPageFor(context)))),
                 qPrintable(QString::number(context)));
}

// Checks both directions: every page listed by helpPages exists with a title and keywords, and
// every .html under :/help is listed; index.html must come first and help.css must exist.
void TestHelp::everyPageIsBuiltIn() {
    QSet<QString> listed;
    for (const HelpPage& page : helpPages()) {
        QVERIFY2(QFile::exists(resourcePath(page.file)), qPrintable(page.file));
        QVERIFY(!page.title.isEmpty());
        QVERIFY2(!page.keywords.isEmpty(), qPrintable(page.file));
        listed.insert(page.file);
    }
    QCOMPARE(helpPages().first().file, QStringLiteral("index.html"));
    QVERIFY(QFile::exists(resourcePath(QStringLiteral("help.css"))));
    // No page is built in that neither the contents list nor a link reaches.
    QDirIterator built(QStringLiteral(":/help"), {QStringLiteral("*.html")});
    while (built.hasNext()) {
        built.next();
        QVERIFY2(listed.contains(built.fileName()), qPrintable(built.fileName()));
    }
}

// Every href in every listed page must stay inside the help (no scheme separator), name a file
// that exists, and, when it has a fragment, reach a matching anchor.
void TestHelp::linksBetweenPagesResolve() {
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    int checked = 0;
    for (const HelpPage& page : helpPages()) {
        const QString text = pageText(page.file);
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            QVERIFY2(!target.contains(QStringLiteral("://")), qPrintable(page.file + target));
            // A link that is only a fragment gives no file name, so it is resolved against the
            // page it appears in.
            const QString file = helpPageFile(target).isEmpty() ? page.file : helpPageFile(target);
            QVERIFY2(QFile::exists(resourcePath(file)), qPrintable(page.file + " -> " + target));
            if (target.contains(QLatin1Char('#')))
                QVERIFY2(hasAnchor(pageText(file), target.section(QLatin1Char('#'), 1)),
                         qPrintable(page.file + " -> " + target));
            ++checked;
        }
    }
    // Guards against the pattern matching nothing, which would let both loops pass without
    // checking a single link.
    QVERIFY(checked > 0);
}

// Topic 0 asks for nothing, so no window is created; a real topic afterwards proves this
// installation does open one, on the page mapped for 532.
void TestHelp::topicZeroOpensNothing() {
    const auto installation = installHelp();
    Mostrar_Ayuda(0);
    QVERIFY(installation->viewer().window() == nullptr);
    Mostrar_Ayuda(532);
    QVERIFY(installation->viewer().window() != nullptr);
    QCOMPARE(installation->viewer().window()->currentPage(), QStringLiteral("maintenance.html"));
}

// One HelpWindowViewer keeps a single window across requests, so history, the index tab and find
// all act on the window pointer taken here.
void TestHelp::windowShowsTopicIndexAndFinds() {
    HelpWindowViewer viewer;
    viewer.showTopic(430);
    HelpWindow* window = viewer.window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->currentPage(), QStringLiteral("backup.html"));
    // Context 430 opens backup.html at its restore anchor, which the browser reports as the
    // fragment of its source URL.
    QCOMPARE(window->browser()->source().fragment(), QStringLiteral("restore"));
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("Restoring a backup")));

    // Back goes to the page before.
    viewer.showTopic(456);
    QCOMPARE(window->currentPage(), QStringLiteral("navigator.html"));
    // The browser's own history is used, so a topic shown through the viewer counts as a step that
    // backward() undoes.
    window->browser()->backward();
    QCOMPARE(window->currentPage(), QStringLiteral("backup.html"));

    // The index narrows to the keywords holding the text; Enter opens the first.
    viewer.showIndex();
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("Tabs"));
    // showIndex switches to the second tab; the index lists keywords, so it holds more entries
    // than there are pages.
    QCOMPARE(tabs->currentIndex(), 1);
    const int everything = window->indexList()->count();
    QVERIFY(everything > helpPages().size());
    // Typing into the filter narrows the list; "compact" leaves one keyword, and Return in the
    // filter opens that keyword's page.
    window->indexFilter()->setText(QStringLiteral("compact"));
    QCOMPARE(window->indexList()->count(), 1);
    QTest::keyClick(window->indexFilter(), Qt::Key_Return);
    QCOMPARE(window->currentPage(), QStringLiteral("maintenance.html"));

    // Find in the page wraps round once, and says when the text is not there.
    QVERIFY(window->findInPage(QStringLiteral("salvaged")));
    QVERIFY(window->findInPage(QStringLiteral("salvaged")));
    QVERIFY(!window->findInPage(QStringLiteral("no such words here")));

    // Contents return to index.html and to the first tab.
    viewer.showContents();
    QCOMPARE(window->currentPage(), QStringLiteral("index.html"));
    QCOMPARE(tabs->currentIndex(), 0);
}

// ScopedService puts the recording opener in place for this test only; help links change the page
// without reaching the opener.
void TestHelp::linksOfPagesAndOutsideAddresses() {
    RecordingOpener opener;
    const ScopedService<ShellOpener> service(opener);
    HelpWindow window;
    window.followLink(QUrl(QStringLiteral("search.html")));
    QCOMPARE(window.currentPage(), QStringLiteral("search.html"));
    window.followLink(QUrl(QStringLiteral("backup.html#restore")));
    QCOMPARE(window.currentPage(), QStringLiteral("backup.html"));
    QVERIFY(opener.opened.isEmpty());

    // An outside address goes to the desktop; the help stays where it was.
    window.followLink(QUrl(QStringLiteral("https://example.org/help")));
    QCOMPARE(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/help"))});
    QCOMPARE(window.currentPage(), QStringLiteral("backup.html"));
}

// While a modal dialog is active, the help window is made a child window of that dialog so it is
// not blocked; leaving the block destroys the dialog and the help window with it.
void TestHelp::helpOfAModalDialogIsNotBlocked() {
    HelpWindowViewer viewer;
    {
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        viewer.showTopic(420);
        QVERIFY(viewer.window());
        QCOMPARE(viewer.window()->parentWidget(), &dialog);
        // isWindow confirms a separate top-level window parented to the dialog, not a widget drawn
        // inside it.
        QVERIFY(viewer.window()->isWindow());
        QVERIFY(viewer.window()->isVisible());
        QCOMPARE(viewer.window()->currentPage(), QStringLiteral("backup.html"));
    }
    // The dialog took its help window along; the next request makes a free one.
    QVERIFY(!viewer.window());
    viewer.showTopic(530);
    QVERIFY(viewer.window());
    QVERIFY(!viewer.window()->parentWidget());
}

// Rows trace the lookup outward from the focused widget: its own context, then a parent's, then
// the window's, and 10, the contents, when nothing on the way carries one.
void TestHelp::f1FindsTheContext_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("context");
    QTest::newRow("a control with its own context") << "backupEdit" << 420;
    QTest::newRow("a child takes its parent's") << "innerEdit" << 430;
    QTest::newRow("nothing nearer than the window") << "plainEdit" << 210;
    QTest::newRow("a window without one: the contents") << "loneEdit" << 10;
}

// Builds one window with context 210 holding an edit with 420, a panel with 430 around innerEdit,
// and a plain edit, plus a lone window with no contexts; F1 on the row's widget must yield exactly
// one request.
void TestHelp::f1FindsTheContext() {
    QFETCH(QString, target);
    QFETCH(int, context);
    RecordingViewer viewer;
    const ScopedService<HelpViewer> service(viewer);
    HelpKeyFilter filter;
    qApp->installEventFilter(&filter);

    QWidget window;
    setContext(&window, 210);
    auto* layout = new QVBoxLayout(&window);
    auto* backupEdit = new QLineEdit(&window);
    backupEdit->setObjectName(QStringLiteral("backupEdit"));
    setContext(backupEdit, 420);
    auto* panel = new QWidget(&window);
    setContext(panel, 430);
    auto* innerEdit = new QLineEdit(panel);
    innerEdit->setObjectName(QStringLiteral("innerEdit"));
    (new QVBoxLayout(panel))->addWidget(innerEdit);
    auto* plainEdit = new QLineEdit(&window);
    plainEdit->setObjectName(QStringLiteral("plainEdit"));
    layout->addWidget(backupEdit);
    layout->addWidget(panel);
    layout->addWidget(plainEdit);
    QWidget lone;
    auto* loneEdit = new QLineEdit(&lone);
    loneEdit->setObjectName(QStringLiteral("loneEdit"));
    window.show();
    lone.show();

    // loneEdit lives in the other window, so findChild fails for that row and the fallback picks
    // it.
    auto* widget = window.findChild<QLineEdit*>(target);
    if (!widget)
        widget = loneEdit;
    QTest::keyClick(widget, Qt::Key_F1);
    // Removing the filter before comparing keeps a failed QCOMPARE, which returns from the slot,
    // from leaving it on the application.
    qApp->removeEventFilter(&filter);
    QCOMPARE(viewer.topics, QList<int>{context});
}

// The highlighted action decides the topic, so setActiveAction before each key press chooses which
// context is requested.
void TestHelp::f1OnAnOpenMenuAsksForItsItem() {
    RecordingViewer viewer;
    const ScopedService<HelpViewer> service(viewer);
    HelpKeyFilter filter;
    qApp->installEventFilter(&filter);

    QWidget window;
    setContext(&window, 210);
    window.show();
    QMenu menu(&window);
    QAction* backup = menu.addAction(QStringLiteral("Backup"));
    setContext(backup, 420);
    QAction* plain = menu.addAction(QStringLiteral("Plain"));
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    // The menu must be exposed before keys are sent to it, or the clicks would go to a menu not
    // yet on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    menu.setActiveAction(backup);
    QTest::keyClick(&menu, Qt::Key_F1);
    // An item without a context leaves it to the window behind the menu.
    menu.setActiveAction(plain);
    QTest::keyClick(&menu, Qt::Key_F1);
    menu.close();
    qApp->removeEventFilter(&filter);
    // The extra parentheses keep the comma inside the list from splitting the macro's arguments.
    QCOMPARE(viewer.topics, (QList<int>{420, 210}));
}

// An F1 shortcut on the window would normally take the key; with HelpKeyFilter installed the key
// must reach the help instead, giving the edit's 2470 and no trigger.
void TestHelp::f1IsNotTakenByAnActionShortcut() {
    RecordingViewer viewer;
    const ScopedService<HelpViewer> service(viewer);
    HelpKeyFilter filter;
    qApp->installEventFilter(&filter);

    QWidget window;
    setContext(&window, 210);
    auto* edit = new QLineEdit(&window);
    setContext(edit, 2470);
    (new QVBoxLayout(&window))->addWidget(edit);
    auto* help = new QAction(QStringLiteral("Help"), &window);
    help->setShortcut(Qt::Key_F1);
    window.addAction(help);
    int triggered = 0;
    connect(help, &QAction::triggered, &window, [&] { ++triggered; });
    window.show();
    window.activateWindow();
    edit->setFocus();
    // The window must be active with the edit focused for its shortcut to apply; otherwise the
    // zero trigger count would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(edit, Qt::Key_F1);
    qApp->removeEventFilter(&filter);
    QCOMPARE(triggered, 0);
    QCOMPARE(viewer.topics, QList<int>{2470});

    // Without the filter the shortcut does fire, so the test above means something.
    QTest::keyClick(edit, Qt::Key_F1);
    QCOMPARE(triggered, 1);
}

// No page may promise as coming what the program already does; what is not built is said once,
// on the contents page, and where a disabled command needs a word.
void TestHelp::pagesDescribeTheProgramAsItIs() {
    // One case-insensitive alternation is run over each listed page; "comes?" matches both "come"
    // and "comes", and a failure names the page and the matched phrase.
    static const QRegularExpression stale(
        QStringLiteral("later version|being finished|until it arrives|will do the same|"
                       "comes? with the records window|no lock on inactivity"),
        QRegularExpression::CaseInsensitiveOption);
    for (const HelpPage& page : helpPages()) {
        const QString text = pageText(page.file);
        const auto found = stale.match(text);
        QVERIFY2(!found.hasMatch(), qPrintable(page.file + ": " + found.captured()));
    }
    // The contents page must name each of these features, and options.html must name each section
    // in bold exactly as the dialog does and must not use "Directories".
    const QString contents = pageText(QStringLiteral("index.html"));
    for (const char* missing : {"printing and reports", "export of the grids", "spreadsheet"})
        QVERIFY2(contents.contains(QLatin1String(missing)), missing);
    // The options pages by the names the dialog gives them.
    const QString options = pageText(QStringLiteral("options.html"));
    for (const char* name : {"General", "Windows", "Appearance", "Folders", "Start-up", "Security"})
        QVERIFY2(options.contains(QStringLiteral("<b>%1</b>").arg(QLatin1String(name))), name);
    QVERIFY(!options.contains(QStringLiteral("Directories")));
}

// QKeyCombination carries the key and its modifiers together, so one column holds both Esc and
// Ctrl+W.
void TestHelp::escapeAndCtrlWCloseTheWindow_data() {
    QTest::addColumn<QKeyCombination>("keys");
    QTest::newRow("Esc") << QKeyCombination(Qt::Key_Escape);
    QTest::newRow("Ctrl+W") << QKeyCombination(Qt::CTRL | Qt::Key_W);
}

// The window must be active and the browser focused so the key reaches it; after closing, another
// showTopic on the same viewer must make the window visible again.
void TestHelp::escapeAndCtrlWCloseTheWindow() {
    QFETCH(QKeyCombination, keys);
    HelpWindowViewer viewer;
    viewer.showTopic(430);
    HelpWindow* window = viewer.window();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->browser()->setFocus();
    // keyClick takes the key and the modifiers separately, so the combination is split here.
    QTest::keyClick(window->browser(), keys.key(), keys.keyboardModifiers());
    QVERIFY(!window->isVisible());
    // Asked for again, it comes back.
    viewer.showTopic(456);
    QVERIFY(viewer.window()->isVisible());
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
