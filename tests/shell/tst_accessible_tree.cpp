// What a screen reader meets in every window the program can open: the accessible tree, walked
// as assistive technology walks it, must give each control that takes the keyboard a name.
#include "data/modulo_datos.h"
#include "design_texts.h"
#include "errors/form_avisos.h"
#include "grids/grid_services_state.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "records/form_bd_ppal.h"
#include "records/form_editar_bd_ppal.h"
#include "records/lookup_modules.h"
#include "shell/active_module.h"
#include "shell/form_principal.h"
#include "shell/idle_lock_windows.h"
#include "test_support.h"
#include "util/help.h"
#include "util/message_dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace tovik;

namespace {

// A help viewer that does nothing, registered for the whole test case so that no window asking for
// help opens a viewer during a walk.
class NoHelp final : public HelpViewer {
public:
    void showTopic(int) override {}
    void showContents() override {}
    void showIndex() override {}
};

// One line per fault: the role in hex, the accessible name in quotes, then the class and object
// name of the backing object, or "-" and an empty name when the node has no object.
QString describe(QAccessibleInterface* node) {
    const QObject* object = node->object();
    return QStringLiteral("%1 \"%2\" (%3 %4)")
        .arg(QString::number(node->role(), 16), node->text(QAccessible::Name),
             object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("-"),
             object ? object->objectName() : QString());
}

// The faults of one node and of everything under it that is shown.
void walk(QAccessibleInterface* node, QStringList& faults, int depth = 0) {
    // The depth limit of 64 stops a tree that loops back on itself from recursing without end;
    // null and invalid children are skipped.
    if (!node || !node->isValid() || depth > 64)
        return;
    const QAccessible::State state = node->state();
    // An invisible node is dropped with its whole subtree, so hidden pages and widgets are not
    // checked until they are shown.
    if (state.invisible)
        return;
    const QString name = node->text(QAccessible::Name);
    // Leading or trailing whitespace is a fault even when the name has text.
    if (name != name.trimmed())
        faults << QStringLiteral("name with spaces around it: ") + describe(node);
    // Items of lists and cells of tables may be empty; the controls themselves may not.
    const bool control = node->object() && node->object()->isWidgetType();
    // The check uses trimmed(), so a name of only spaces counts as no name.
    if (control && state.focusable && name.trimmed().isEmpty())
        faults << QStringLiteral("focusable without a name: ") + describe(node);
    // A page tab with an empty rectangle is not on screen but would still be read out.
    if (node->role() == QAccessible::PageTab && node->rect().isEmpty())
        faults << QStringLiteral("a hidden tab is read out: ") + describe(node);
    // Children are reached through the accessible interface, not through QObject children, so the
    // walk sees the tree assistive technology sees.
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), faults, depth + 1);
}

// Starts at the window's own interface; an empty list means the window passes.
QStringList faultsOf(QWidget& window) {
    QStringList faults;
    walk(QAccessible::queryAccessibleInterface(&window), faults);
    return faults;
}

// Every page of every page control in turn, as a person would click through them.
QStringList faultsOfEveryPage(QWidget& window) {
    // The window is walked once as it opens, then again after each page switch. processEvents lets
    // the new page be laid out and shown before its walk. For example, two page controls of three
    // pages each give 1 + 6 walks.
    QStringList faults = faultsOf(window);
    for (QTabWidget* pages : window.findChildren<QTabWidget*>()) {
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
            faults << faultsOf(window);
        }
    }
    // A fault seen on several walks, such as one on a control outside the pages, is reported only
    // once.
    faults.removeDuplicates();
    return faults;
}

} // namespace

// Walks every catalogued window, the main window with its records, the record editor in each mode,
// the message window for each button set and the lock cover. Each test fails with the list of
// faults it found.
class TestAccessibleTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyWindowNamesItsControls_data();
    void everyWindowNamesItsControls();
    void mainWindowWithTheRecords();
    void recordEditorInEveryMode_data();
    void recordEditorInEveryMode();
    void messagesSayTheirButtonsPlainly();
    void lockCoverIsAWindow();

private:
    // The window catalogue and the data module it provides are made once in initTestCase and
    // shared by every test.
    std::unique_ptr<test::WindowCatalogue> m_catalogue;
    std::unique_ptr<grids::GridServices> m_services;
    // The scopes are kept in unique_ptr so that cleanupTestCase can drop each scope before the
    // object it registers.
    std::unique_ptr<ScopedService<grids::GridServices>> m_servicesScope;
    NoHelp m_help;
    std::unique_ptr<ScopedService<HelpViewer>> m_helpScope;
};

void TestAccessibleTree::initTestCase() {
    // Switches accessibility on before any window is made, so the walks see the tree a screen
    // reader is given.
    QAccessible::setActive(true);
    m_catalogue = std::make_unique<test::WindowCatalogue>();
    QVERIFY(m_catalogue->isReady());
    m_services = std::make_unique<grids::GridServices>();
    m_servicesScope = std::make_unique<ScopedService<grids::GridServices>>(*m_services);
    m_helpScope = std::make_unique<ScopedService<HelpViewer>>(m_help);
    // The grid helpers get a callback that looks for the grid named "cxGrid" in the active module
    // window and returns its query. It returns no query when no module is active or the module has
    // no such grid.
    grids::Iniciar_UtilDevExpress(
        *m_catalogue->dataModule(),
        []() -> std::optional<GridQuery> {
            QWidget* active = Modulo_Activo();
            const grids::tInfocxGrid* info = grids::infoOf(
                active ? active->findChild<grids::GridWidget*>(QStringLiteral("cxGrid")) : nullptr);
            return info ? info->gridQuery() : std::nullopt;
        },
        {}, {});
}

void TestAccessibleTree::cleanupTestCase() {
    // The active module is cleared first, so nothing is left pointing at a window of the catalogue
    // or its data module once they are gone.
    ActiveModule::instance().set(nullptr);
    m_helpScope.reset();
    m_servicesScope.reset();
    m_services.reset();
    m_catalogue.reset();
}

// One data row per catalogued window, named after its entry and carrying only its index.
void TestAccessibleTree::everyWindowNamesItsControls_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < m_catalogue->entries().size(); ++i)
        QTest::newRow(qPrintable(m_catalogue->entries().at(i).name)) << i;
}

void TestAccessibleTree::everyWindowNamesItsControls() {
    QFETCH(int, index);
    // A fresh window for each row, destroyed by the unique_ptr at the end of the row; the active
    // module is reset after closing so the next row starts with none.
    const std::unique_ptr<QWidget> window = m_catalogue->entries().at(index).create();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QStringList faults = faultsOfEveryPage(*window);
    window->close();
    ActiveModule::instance().set(nullptr);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The window a person starts in: the main window with the records window docked in it.
void TestAccessibleTree::mainWindowWithTheRecords() {
    test::ScriptedWarning warning;
    const ScopedService<OptionalWarningService> warningScope(warning);
    TFormModuloDatos& module = *m_catalogue->dataModule();
    TFormPrincipal window(module);
    // Factories for the records, groups and countries modules; only the records one returns a
    // widget.
    window.setModuleFactories(
        {[&module](QWidget* owner) -> QWidget* { return new TFormBdPpal(module, owner); },
         [&module](QWidget* owner) { openGroupsModule(module, owner); },
         [&module](QWidget* owner) { openCountriesModule(module, owner); }});
    window.show();
    // Waits up to 5 seconds for the main window to finish starting before the records page is
    // opened.
    QVERIFY(QTest::qWaitFor([&] { return window.isReady(); }, 5000));
    QVERIFY(window.openRecordsPage());
    auto* records = window.findChild<TFormBdPpal*>();
    QVERIFY(records);
    // Triggered only when unchecked, because triggering a checked action would hide the bar.
    if (auto* filters = records->findChild<QAction*>(QStringLiteral("AccVerBarraFiltros"));
        filters && !filters->isChecked())
        filters->trigger(); // the filter bar and its buttons shown too
    QCoreApplication::processEvents();
    const QStringList faults = faultsOfEveryPage(window);
    records->close();
    ActiveModule::instance().set(nullptr);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestAccessibleTree::recordEditorInEveryMode_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("view") << int(TFormEditarBdPpal::View);
    QTest::newRow("edit") << int(TFormEditarBdPpal::Edit);
    QTest::newRow("add") << int(TFormEditarBdPpal::Add);
    QTest::newRow("delete") << int(TFormEditarBdPpal::Delete);
}

// Editar_Registro runs the editor's own loop, so the walk is queued beforehand on a zero timer
// that fires once that loop turns. If the editor is not visible then, nothing is walked and the
// test fails on walked.
void TestAccessibleTree::recordEditorInEveryMode() {
    QFETCH(int, mode);
    TFormModuloDatos& module = *m_catalogue->dataModule();
    if (!module.QryPpal.isOpen())
        QVERIFY(module.QryPpal.open());
    module.QryPpal.first();
    TFormEditarBdPpal editor(module);
    QStringList faults;
    bool walked = false;
    QTimer::singleShot(0, &editor, [&] {
        if (!editor.isVisible())
            return;
        walked = true;
        faults = faultsOfEveryPage(editor);
        // Rejecting ends the editor's loop, so Editar_Registro returns.
        editor.reject();
    });
    test::ScriptedDialogs dialogs; // a delete asks; the answer is no
    dialogs.answer(false);
    const ScopedService<DialogService> dialogsScope(dialogs);
    editor.Editar_Registro(mode);
    QVERIFY(walked);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestAccessibleTree::messagesSayTheirButtonsPlainly() {
    // Each button set gets a message window of its own, walked once as it opens.
    for (const ButtonSet buttons :
         {ButtonSet::YesNo, ButtonSet::AcceptCancel, ButtonSet::AcceptOnly}) {
        MessageRequest request;
        request.caption = QStringLiteral("Question");
        request.text = QStringLiteral("Do you want to go on?");
        request.buttons = buttons;
        TFormAvisos message(request);
        message.show();
        QVERIFY(QTest::qWaitForWindowExposed(&message));
        const QStringList faults = faultsOf(message);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
}

// The cover over a locked window is read out as a window of its own, named, not as a filler.
void TestAccessibleTree::lockCoverIsAWindow() {
    QWidget dialog;
    dialog.resize(300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The cover is a child of the shown dialog and is deleted with it. Beyond its role and name,
    // the walk below also checks everything the cover holds.
    auto* cover = new IdleLockCover(&dialog);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(cover);
    QVERIFY(node);
    QCOMPARE(node->role(), QAccessible::Window);
    QVERIFY(node->text(QAccessible::Name).contains(QStringLiteral("locked")));
    QStringList faults;
    walk(node, faults);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestAccessibleTree)
#include "tst_accessible_tree.moc"
