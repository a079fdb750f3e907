/*
 * Tests the program's main window over a data folder that holds the initial tables. It checks the
 * window's minimum size, each command's shortcut, help context and enabled state, the menu layout,
 * the start-up prompts, tray handling, exit and session end, and the tabbed pages that hold module
 * windows. Each test builds a Program, which opens the data module, reads the options and installs
 * recording services for warnings, help and opening targets. Only then does start() create the
 * window and wait until it reports ready. Tests check what the recorders kept and the texts that
 * the fixture's scripted dialogs were asked to show.
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "engine/table.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "shell/active_module.h"
#include "shell/form_principal.h"
#include "shell/tray_icon.h"
#include "test_support.h"
#include "util/day_number.h"
#include "util/help.h"
#include "util/module_windows.h"
#include "util/program_folders.h"
#include "util/system_services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tovik;

namespace {

// Records each help request instead of showing it. Contents are logged as -1 and the index as -2,
// so all three kinds of request land in one list and a test can compare it with a literal list
// such as {210}.
class RecordingHelp final : public HelpViewer {
public:
    QList<int> topics;
    void showTopic(int context) override { topics.append(context); }
    void showContents() override { topics.append(-1); }
    void showIndex() override { topics.append(-2); }
};

// Keeps every target the window asks to open and reports success. A test can then check that a
// command opened exactly one URL, or that it opened nothing.
class RecordingOpener final : public ShellOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl& target) override {
        opened.append(target);
        return true;
    }
};

// One main window over a data folder with the initial tables, its questions scripted.
struct Program {
    // ok is true only if both steps succeed; because of the && short-circuit, the options are not
    // read at all when the module failed to open. The upgraded and obsolete flags are ignored.
    Program() {
        ok = fixture.openModule();
        bool upgraded = false;
        bool obsolete = false;
        ok = ok && Leer_Opciones(upgraded, obsolete).ok();
    }
    // Destroying the window in the destructor body, before any member goes, keeps it from
    // outliving the fixture or the installed service scopes it may call.
    ~Program() { window.reset(); }

    // Shows the window and waits until the start-up prompts are over.
    bool start() {
        // The window is created here rather than in the constructor. That lets a test change
        // options or script dialog answers before the start-up prompts run, as
        // backupReminderAtStart does.
        window = std::make_unique<TFormPrincipal>(*fixture.module());
        window->show();
        // qWaitFor runs the event loop for up to 5000 ms. It returns false if isReady never turns
        // true, which makes the callers' QVERIFY fail.
        return QTest::qWaitFor([this] { return window->isReady(); }, 5000);
    }

    // Only the window's direct children are searched, so an action owned by a menu or toolbar
    // would come back null.
    QAction* action(const QString& name) const {
        return window->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    }

    test::DataFolderFixture fixture;
    test::ScriptedWarning warning; // the offer of a password is declined
    // Each scope is declared after the recorder it installs, so it is destroyed first and the
    // service is removed before its object goes.
    const ScopedService<OptionalWarningService> warningScope{warning};
    RecordingHelp help;
    const ScopedService<HelpViewer> helpScope{help};
    RecordingOpener opener;
    const ScopedService<ShellOpener> openerScope{opener};
    std::unique_ptr<TFormPrincipal> window;
    bool ok = false;
};

// A module window at its plainest.
QWidget* countriesWindow() {
    // The widget is created without a parent. Once it is handed to openModulePage the main window
    // takes it over, so tests watch it through a QPointer to see when it is deleted.
    auto* module = new QWidget;
    module->setObjectName(QStringLiteral("FormPaises"));
    module->setWindowTitle(QStringLiteral("Countries"));
    return module;
}

} // namespace

class TestFormPrincipal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void minimumSize();
    void actions_data();
    void actions();
    void menus_data();
    void menus();
    void commandsWaitUntilReady();
    void firstStartShowsTheQuickGuide();
    void backupReminderAtStart();
    void sendToTrayNeverLosesTheWindow();
    void windowOffItsMonitorComesBack();
    void exitQuestion();
    void exitWritesOptionsAndRemovesWorkingFolders();
    void endSessionClosesWithoutAsking();
    void modulePages();
    void deleteSampleRecords_data();
    void deleteSampleRecords();
    void closingTheActiveModuleSelectsTheNearest();
    void sampleNoteNamesTheMenuOfItsCommand();
};

// Checks both the declared minimum and that the shown geometry is at least that large.
void TestFormPrincipal::minimumSize() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    QCOMPARE(program.window->minimumSize(), QSize(635, 475));
    QVERIFY(program.window->width() >= 635);
    QVERIFY(program.window->height() >= 475);
}

// One row per action object name, with its expected shortcut and help context property. An enabled
// value of 0 means disabled at start; for example, AccBuscar is 0 here, and modulePages shows it
// enabled once a module page is open.
void TestFormPrincipal::actions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("help");
    QTest::addColumn<int>("enabled"); // -1: depends on the desktop
    // An empty sequence stands for actions without a shortcut; it compares equal to the shortcut
    // of an action that has none assigned.
    const QKeySequence none;
    auto row = [](const char* name, const QKeySequence& shortcut, int help, int enabled) {
        QTest::newRow(name) << QString::fromLatin1(name) << shortcut << help << enabled;
    };
    row("AccBdPpal", QKeySequence(QStringLiteral("Alt+S")), 32010, 0);
    row("AccPasswords", QKeySequence(QStringLiteral("Alt+A")), 456, 1);
    row("AccPasswordsMinimizar", QKeySequence(QStringLiteral("Alt+N")), 456, 1);
    row("AccOpciones", QKeySequence(QStringLiteral("Ctrl+O")), 4105, 1);
    row("AccBackup", none, 420, 1);
    row("AccRestore", none, 430, 1);
    row("AccCalculadora", none, 450, 1);
    row("AccCalculadoraWin", none, 0, -1);
    row("AccBlocNotas", none, 0, -1);
    row("AccBarraTareas", QKeySequence(QStringLiteral("Ctrl+I")), 0, -1);
    row("AccCentrarVentanaPrograma", none, 0, 1);
    row("AccCompactar", none, 530, 1);
    row("AccReparar", none, 532, 1);
    row("AccLimpiarBdConfig", none, 534, 1);
    row("AccBorrarRegistrosPrueba", none, 536, 1);
    row("AccBuscar", QKeySequence(QStringLiteral("Ctrl+F")), 2470, 0);
    row("AccRepBuscar", QKeySequence(QStringLiteral("Ctrl+R")), 2470, 0);
    row("AccLocalizar", QKeySequence(QStringLiteral("Ctrl+L")), 0, 0);
    row("AccHistorial", QKeySequence(QStringLiteral("Ctrl+H")), 0, 0);
    row("AccVer", QKeySequence(QStringLiteral("Ctrl+J")), 0, 0);
    row("AccInformes", QKeySequence(QStringLiteral("Ctrl+P")), 0, 0);
    row("AccVerImagenes", none, 47011, 0);
    row("AccWPTools", none, 470, 0);
    row("AccHojaCalc", none, 47030, 0);
    row("AccGeneradorPasswords", none, 435, 1);
    row("AccGrupos", none, 0, 0);
    row("AccPaises", none, 0, 0);
    row("AccAgenda", none, 0, 0);
    row("AccBdAux", none, 510, 1);
    row("AccConfigImpresora", none, 0, 1);
    row("AccCerrarFuncion", none, 0, 0);
    row("AccCerrarFuncionActiva", none, 0, 0);
    row("AccCerrarFunciones", none, 0, 0);
    row("AccGuiaRapida", none, 0, 1);
    row("AccFaq", none, 0, 1);
    row("AccF1", QKeySequence(QStringLiteral("F1")), 0, 1);
    row("AccAcercaDe", none, 0, 1);
    row("AccWeb", none, 0, 1);
    row("AccSalir", none, 215, 1);
}

void TestFormPrincipal::actions() {
    QFETCH(QString, name);
    QFETCH(QKeySequence, shortcut);
    QFETCH(int, help);
    QFETCH(int, enabled);
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    QAction* action = program.action(name);
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->property(kHelpContextProperty).toInt(), help);
    QVERIFY(!action->text().isEmpty());
    QVERIFY(!action->toolTip().contains(QLatin1Char('|')));
    if (enabled >= 0)
        QCOMPARE(action->isEnabled(), enabled == 1);
    // Every row also checks the window's own help context, 210, which is the topic that AccF1
    // reports in commandsWaitUntilReady.
    QCOMPARE(program.window->property(kHelpContextProperty).toInt(), 210);
}

// Each row gives the object names of a menu's items in order, with separators left out. An empty
// string marks a sub-menu entry without an object name; in View that is the skins sub-menu, which
// comes first.
void TestFormPrincipal::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("File") << "MenuFicheros"
                          << QStringList{"AccBdPpal", "AccPasswordsMinimizar", "AccPasswords",
                                         "AccBdAux",  "AccConfigImpresora",    "AccSalir"};
    QTest::newRow("Edit") << "MenuEditar"
                          << QStringList{"AccBuscar", "AccRepBuscar", "AccLocalizar"};
    QTest::newRow("View") << "MenuVer"
                          << QStringList{"", "actionViewToolBar", "actionViewModuleBar",
                                         "actionViewStatusBar", "actionViewCaptions"};
    QTest::newRow("Tools") << "MenuHerramientas"
                           << QStringList{"AccOpciones",       "AccBackup",
                                          "AccRestore",        "AccGeneradorPasswords",
                                          "AccWPTools",        "AccHojaCalc",
                                          "AccVerImagenes",    "AccCalculadora",
                                          "AccCalculadoraWin", "AccBlocNotas"};
    QTest::newRow("Maintenance") << "MenuMantenimiento"
                                 << QStringList{"AccCompactar", "AccReparar", "AccLimpiarBdConfig",
                                                "AccBorrarRegistrosPrueba"};
    QTest::newRow("Windows") << "MenuVentanas"
                             << QStringList{"AccCerrarFuncionActiva", "AccCerrarFunciones",
                                            "AccCentrarVentanaPrograma", "AccBarraTareas"};
    QTest::newRow("Internet") << "MenuInternet" << QStringList{"AccWeb"};
    QTest::newRow("Help") << "MenuAyuda"
                          << QStringList{"AccHelpContents", "AccHelpIndex", "AccGuiaRapida",
                                         "AccFaq", "AccAcercaDe"};
}

void TestFormPrincipal::menus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    auto* found = program.window->menuBar()->findChild<QMenu*>(menu);
    QVERIFY2(found, qPrintable(menu));
    QStringList names;
    // An unnamed sub-menu entry becomes an empty string rather than being dropped, so its position
    // in the menu is checked too.
    for (QAction* item : found->actions()) {
        if (!item->isSeparator())
            names << (item->menu() && item->objectName().isEmpty() ? QString()
                                                                   : item->objectName());
    }
    QCOMPARE(names, items);
    // Every item can be reached from the keyboard; the skins sub-menu, whose caption names the
    // skin in force, with the arrow keys.
    QVERIFY(found->title().contains(QLatin1Char('&')));
    // Plain items need an '&' mnemonic in their text. Sub-menu entries are exempt because their
    // caption changes with the skin in force.
    for (QAction* item : found->actions())
        QVERIFY2(item->isSeparator() || item->menu() || item->text().contains(QLatin1Char('&')),
                 qPrintable(item->text()));
    if (menu == QLatin1String("MenuVer")) {
        auto* skins = found->findChild<QMenu*>(QStringLiteral("dxBarSubItemAspecto"));
        QVERIFY(skins);
        // The title puts two spaces before the skin name, and the first skin button must be the
        // checked one.
        QCOMPARE(skins->title(), QStringLiteral("Skin:  Default"));
        QVERIFY(skins->findChild<QAction*>(QStringLiteral("dxBarButtonAspecto0"))->isChecked());
    }
}

// The window is built without start(), so it is never shown and is not ready yet.
void TestFormPrincipal::commandsWaitUntilReady() {
    Program program;
    QVERIFY(program.ok);
    program.window = std::make_unique<TFormPrincipal>(*program.fixture.module());
    // The tray offers nothing until the start-up prompts are over.
    QCOMPARE(program.window->trayIcon().lockCount(), 1);
    // Until the window is ready, triggering AccWeb must open nothing, while AccF1 is answered
    // straight away.
    QAction* web = program.action(QStringLiteral("AccWeb"));
    web->trigger();
    QVERIFY(program.opener.opened.isEmpty());
    // Help answers at any time.
    program.action(QStringLiteral("AccF1"))->trigger();
    QCOMPARE(program.help.topics, QList<int>{210});

    // After the window is shown and ready, the same AccWeb action must open exactly the one URL.
    program.window->show();
    QVERIFY(QTest::qWaitFor([&] { return program.window->isReady(); }, 5000));
    web->trigger();
    QCOMPARE(program.opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://tovik.example"))});
}

// A fresh data folder reads as the first start, with a start count of 1. After start-up, help
// topic 15010 must have been requested, the tray lock released to 0 and the title set to
// Titulo_Programa().
void TestFormPrincipal::firstStartShowsTheQuickGuide() {
    Program program;
    QVERIFY(program.ok);
    QCOMPARE(optionsRecord().get(opt::iNumArranques), 1);
    QVERIFY(program.start());
    QVERIFY(program.help.topics.contains(15010));
    QCOMPARE(program.window->trayIcon().lockCount(), 0);
    QCOMPARE(program.window->windowTitle(), Titulo_Programa());
}

// The last backup is set 14 days back with a 10-day interval, so the reminder is due. The expected
// text quotes the configured 10 days, not the 14 actually elapsed. Answering false declines the
// backup so start-up can finish.
void TestFormPrincipal::backupReminderAtStart() {
    Program program;
    QVERIFY(program.ok);
    OptionsRecord& o = optionsRecord();
    o.set(opt::fAvisarBackup, true);
    o.set(opt::iDiasBackup, 10);
    const QDate today = currentDateTime().date();
    o.set(opt::dFechaUltimoBackup, toDayNumber(today.addDays(-14)));
    program.fixture.dialogs.answer(false);
    QVERIFY(program.start());
    QVERIFY(program.fixture.dialogs.texts().contains(
        QStringLiteral("10 days have elapsed since you made the last backup of your local "
                       "databases.\r\rDo you want to make a backup now?")));
}

// Where the desktop has no notification area the window is minimised instead of hidden, and a
// second start brings it back.
void TestFormPrincipal::windowOffItsMonitorComesBack() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    QScreen* screen = program.window->screen();
    QVERIFY(screen);
    const QRect monitor = screen->availableGeometry();
    // The test expects the TimerHora ticks to bring the window back. Its interval is cut to 10 ms
    // so a tick comes quickly after the window is moved 500 px past the bottom-right of the
    // available area.
    auto* clock = program.window->findChild<QTimer*>(QStringLiteral("TimerHora"));
    QVERIFY(clock);
    clock->setInterval(10);
    program.window->move(monitor.right() + 500, monitor.bottom() + 500);
    // QTRY_VERIFY keeps polling until the whole frame lies inside the monitor again, or its
    // timeout fails the test.
    QTRY_VERIFY(monitor.contains(program.window->geometry()));
}

void TestFormPrincipal::sendToTrayNeverLosesTheWindow() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    // The expected state depends on the desktop. With a tray the window goes into it and the icon
    // shows; without one the window is only minimised. In both cases activateInstance must leave
    // it visible, enabled and not minimised.
    program.window->sendToTray();
    if (TrayIcon::available()) {
        QVERIFY(program.window->inTray());
        QVERIFY(program.window->trayIcon().isShown());
    } else {
        QVERIFY(!program.window->inTray());
        QVERIFY(program.window->isMinimized());
    }
    program.window->activateInstance();
    QVERIFY(!program.window->isMinimized());
    QVERIFY(!program.window->inTray());
    QVERIFY(program.window->isVisible());
    QVERIFY(program.window->isEnabled());
}

void TestFormPrincipal::exitQuestion() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    program.fixture.dialogs.clear();
    // Declining the confirmation makes close() return false and leaves the window visible. Exactly
    // one question must have been asked.
    program.fixture.dialogs.answer(false);
    QVERIFY(!program.window->close());
    QVERIFY(program.window->isVisible());
    QCOMPARE(program.fixture.dialogs.count(), 1);
    const MessageRequest& asked = program.fixture.dialogs.last();
    QCOMPARE(asked.text, QStringLiteral("Do you want to exit the program?"));
    QCOMPARE(asked.caption, QStringLiteral("Exit Tovik Passwords"));
    QCOMPARE(asked.kind, MessageKind::Confirmation);
    QVERIFY(asked.defaultIsOther); // "No" by default
}

void TestFormPrincipal::exitWritesOptionsAndRemovesWorkingFolders() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    // Before exit, the temporary data folder exists and a working folder is created with a file in
    // it, so the removal has to cope with non-empty folders.
    QVERIFY(QDir(Directorio_Datos_Temporales()).exists());
    QVERIFY(QDir().mkpath(Directorio_Temporal()));
    QVERIFY(test::writeFile(Directorio_Temporal() + QStringLiteral("/work.txt"), "x"));
    // A changed value and the current bounds are noted so they can be looked for in the options
    // file after exit.
    optionsRecord().set(opt::iDiasBackup, 33);
    const QRect bounds = program.window->geometry();

    program.fixture.dialogs.clear();
    program.fixture.dialogs.answer(true);
    QVERIFY(program.window->close());
    QVERIFY(!program.window->isVisible());
    QVERIFY(!QDir(Directorio_Temporal()).exists());
    QVERIFY(!QDir(Directorio_Datos_Temporales()).exists());

    // A separate OptionsStore reads the file from disk, so the checks prove the options were
    // written rather than just held in memory.
    OptionsStore written(program.fixture.optionsPath());
    bool upgraded = false;
    bool obsolete = false;
    QVERIFY(written.Leer_Opciones(upgraded, obsolete).ok());
    QCOMPARE(written.record().get(opt::iDiasBackup), 33);
    QCOMPARE(written.record().get(opt::iWidth), bounds.width());
    QCOMPARE(written.record().get(opt::iHeight), bounds.height());
    // -1 is expected because no module page was open at exit.
    QCOMPARE(written.record().get(opt::iUltimaPagina), -1);
}

void TestFormPrincipal::endSessionClosesWithoutAsking() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    program.fixture.dialogs.clear();
    // endSession must hide the window without asking any question, unlike a plain close().
    program.window->endSession();
    QVERIFY(!program.window->isVisible());
    QCOMPARE(program.fixture.dialogs.count(), 0);
}

void TestFormPrincipal::modulePages() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    // The tab bar starts empty and hidden. PageControl may already hold pages of its own, so page
    // counts are checked relative to pagesBefore.
    auto* tabs = program.window->findChild<QTabBar*>(QStringLiteral("cxPCModulos"));
    auto* pages = program.window->findChild<QStackedWidget*>(QStringLiteral("PageControl"));
    QVERIFY(tabs && pages);
    QCOMPARE(tabs->count(), 0);
    QVERIFY(!tabs->isVisible());
    const int pagesBefore = pages->count();

    QPointer<QWidget> module = countriesWindow();
    // openModulePage returns the index of the new page and makes it current. The tab takes the
    // module's title, the module becomes the active one, and the window title gains the caption in
    // brackets.
    const int page = program.window->openModulePage(module);
    QCOMPARE(pages->count(), pagesBefore + 1);
    QCOMPARE(pages->currentIndex(), page);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Countries"));
    QCOMPARE(Modulo_Activo(), module.data());
    QCOMPARE(program.window->windowTitle(), QStringLiteral("Tovik Passwords 1.60 [Countries]"));
    QVERIFY(program.action(QStringLiteral("AccCerrarFuncionActiva"))->isEnabled());
    QVERIFY(program.action(QStringLiteral("AccBuscar"))->isEnabled());

    // The title and the tab follow the module's caption.
    module->setWindowTitle(QStringLiteral("Countries (2)"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Countries (2)"));
    QCOMPARE(program.window->windowTitle(), QStringLiteral("Tovik Passwords 1.60 [Countries (2)]"));

    // The close command goes through its message; the window is freed with its page and tab.
    program.action(QStringLiteral("AccCerrarFuncion"))->trigger();
    QTRY_VERIFY(module.isNull());
    QCOMPARE(tabs->count(), 0);
    QCOMPARE(pages->count(), pagesBefore);
    QCOMPARE(Modulo_Activo(), nullptr);
    QCOMPARE(program.window->windowTitle(), QStringLiteral("Tovik Passwords 1.60"));
    QVERIFY(!program.action(QStringLiteral("AccCerrarFuncionActiva"))->isEnabled());
}

// The sample records tell where their removal is; that menu must hold the command.
void TestFormPrincipal::sampleNoteNamesTheMenuOfItsCommand() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    // Every note in BdPpal is scanned, and each note that matches the sentence yields the menu
    // name it mentions. At least one note must match.
    engine::Query notes(program.fixture.module()->DbBds);
    notes.setSql(QStringLiteral("select mNotas from BdPpal"));
    QVERIFY(notes.open());
    // Compiled once for all runs. Because \w+ stops at the first non-word character, only a
    // single-word menu name is captured.
    static const QRegularExpression named(
        QStringLiteral("Delete the sample records from the (\\w+) menu"));
    QStringList menus;
    for (; !notes.eof(); notes.next()) {
        const auto match = named.match(notes.value(u"mNotas").toString());
        if (match.hasMatch())
            menus << match.captured(1);
    }
    QVERIFY(!menus.isEmpty());
    QAction* command = program.action(QStringLiteral("AccBorrarRegistrosPrueba"));
    QString holder;
    // findChildren also searches nested menus; if several menus hold the command, the last one
    // found wins. The '&' is stripped from the title so it compares with the plain word in the
    // note.
    for (QMenu* menu : program.window->menuBar()->findChildren<QMenu*>()) {
        if (menu->actions().contains(command))
            holder = menu->title().remove(QLatin1Char('&'));
    }
    // If no menu holds the command, holder stays empty and every comparison fails.
    for (const QString& menu : std::as_const(menus))
        QCOMPARE(menu, holder);
}

void TestFormPrincipal::closingTheActiveModuleSelectsTheNearest() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    QList<QPointer<QWidget>> modules;
    // Three module pages are opened in order. Opening the second again must only bring its page
    // forward, not add a fourth.
    for (const char* title : {"First", "Second", "Third"}) {
        QWidget* module = countriesWindow();
        module->setWindowTitle(QString::fromLatin1(title));
        modules.append(module);
        program.window->openModulePage(module);
    }
    program.window->openModulePage(modules.at(1)); // brings its page forward again
    QCOMPARE(Modulo_Activo(), modules.at(1).data());
    // Closing the active middle page must select the page before it, First, rather than Third, and
    // the title must follow.
    program.window->closeActiveModule();
    QTRY_VERIFY(modules.at(1).isNull());
    QCOMPARE(Modulo_Activo(), modules.at(0).data());
    QCOMPARE(program.window->windowTitle(), QStringLiteral("Tovik Passwords 1.60 [First]"));

    // The work that closes the tables closes every module through the installed service.
    closeModuleWindows();
    QTRY_VERIFY(modules.at(0).isNull() && modules.at(2).isNull());
    QCOMPARE(Modulo_Activo(), nullptr);
}

void TestFormPrincipal::deleteSampleRecords_data() {
    QTest::addColumn<bool>("yes");
    // One run declines the deletion and one accepts it. Both must leave the data open and the
    // window enabled.
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

// The sample records go from every table, the tables are compacted and open again afterwards.
void TestFormPrincipal::deleteSampleRecords() {
    QFETCH(bool, yes);
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    TFormModuloDatos& module = *program.fixture.module();
    // Counts the sample rows (fPrueba true) through a freshly opened, filtered Table. It returns
    // -1 if the table fails to open, which then fails the before > 0 check.
    auto sampleRecords = [&module] {
        engine::Table table(module.DbBds, QStringLiteral("BdPpal"));
        table.setFilter(QStringLiteral("fPrueba = True"));
        table.setFiltered(true);
        return table.open() ? table.recordCount() : -1;
    };
    const int before = sampleRecords();
    QVERIFY(before > 0);
    // An open module page shows the side effect: after a yes it must be gone or hidden, after a no
    // it must stay.
    QPointer<QWidget> module1 = countriesWindow();
    program.window->openModulePage(module1);

    program.fixture.dialogs.clear();
    program.fixture.dialogs.answer(yes);
    program.action(QStringLiteral("AccBorrarRegistrosPrueba"))->trigger();
    // The first dialog asked must be this confirmation, and it must default to "No".
    QCOMPARE(program.fixture.dialogs.requests().first().text,
             QStringLiteral("Do you want to delete all the sample records of the program?\r\r(new "
                            "records entered by the user will not be deleted)"));
    QVERIFY(program.fixture.dialogs.requests().first().defaultIsOther);
    // With a yes the count drops to 0; with a no it is unchanged. In both cases the connection,
    // TblBlobs and the window must be usable again afterwards.
    QCOMPARE(sampleRecords(), yes ? 0 : before);
    QCOMPARE(module1.isNull() || module1->isHidden(), yes);
    QVERIFY(module.DbBds.isConnected());
    QVERIFY(module.TblBlobs.isOpen());
    QVERIFY(program.window->isEnabled());
}

// QTEST_MAIN creates the application object and runs every private slot. The .moc include is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestFormPrincipal)
#include "tst_form_principal.moc"
