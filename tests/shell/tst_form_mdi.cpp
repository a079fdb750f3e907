/*
 * Tests tFormMdi, the base of the module windows. Covered are the caption, help context and size
 * it takes from the function code, becoming the active module when shown, handling window
 * messages, and enabling actions by record count. Further tests cover handing back the active role
 * on close, confirming filter cancellation from 2000 records, toolbar setup, reopening a grid
 * layout, docking, and the info pane tab helpers. CountriesModule and GridModule build just the
 * named children the base finds by object name, and InfoPane reproduces the attachment tabs. init
 * opens the fixture's data module before building TFormComun, and each test keeps its windows on
 * the stack so they are closed and destroyed at scope end.
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/data_set_model.h"
#include "engine/query.h"
#include "grids/grid_table_view.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "options/options_store.h"
#include "shell/active_module.h"
#include "shell/form_comun.h"
#include "shell/form_comun_info.h"
#include "shell/form_mdi.h"
#include "util/help.h"
#include "util/program_folders.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace tovik;

namespace {

// A countries module at its smallest: the record actions, the count panel, the toolbars and
// the two filter-cancel buttons, noting every message it handles itself.
class CountriesModule final : public tFormMdi {
public:
    // FunctionCountries makes the base bind Tabla to TblPaises. The edition toolbar gets the
    // record actions by the names the base looks up, and AccCrear is among them but stays on
    // whatever the count.
    CountriesModule(TFormModuloDatos& module, const QString& name)
        : tFormMdi(module, nullptr, false, 0, FunctionCountries) {
        setObjectName(name);
        auto* edition = new QToolBar(this);
        edition->setObjectName(QStringLiteral("dxBarEdicion"));
        addToolBar(edition);
        for (const char* action :
             {"AccVer", "AccCrear", "AccCopiar", "AccEliminar", "AccEditar", "AccInformes"}) {
            auto* created = new QAction(QString::fromLatin1(action), this);
            created->setObjectName(QString::fromLatin1(action));
            edition->addAction(created);
        }
        auto* groups = new QToolBar(this);
        groups->setObjectName(QStringLiteral("dxBarGrupos"));
        addToolBar(Qt::LeftToolBarArea, groups);
        auto* title = new QToolBar(this);
        title->setObjectName(QStringLiteral("dxBarTitulo"));
        addToolBar(title);
        auto* titleText = new QLabel(title);
        titleText->setObjectName(QStringLiteral("dxBarStaticTitulo"));
        title->addWidget(titleText);
        count = new QLabel(this);
        count->setObjectName(QStringLiteral("PanelNumReg"));
        setCentralWidget(count);
        auto* filters = new QToolBar(this);
        filters->setObjectName(QStringLiteral("dxBarFiltros"));
        addToolBar(filters);
        filterLabel = new QLabel(filters);
        filterLabel->setObjectName(QStringLiteral("LblFiltroCampo"));
        filterEdit = new QLineEdit(filters);
        filterEdit->setObjectName(QStringLiteral("edFiltroCampo"));
        // Index 0 cancels the field filter and index 1 the year filter;
        // cancellingFiltersAsksFromTwoThousand enables some of them to stand for active filters.
        for (const char* name : {"BtnSupFiltroCampo", "BtnSupFiltroAnio"}) {
            auto* button = new QToolButton(filters);
            button->setObjectName(QString::fromLatin1(name));
            filterButtons.append(button);
        }
        // No interval is set here; the base gives the timer 250 ms, as toolbarsTakeTheirRules
        // checks.
        afterScroll = new QTimer(this);
        afterScroll->setObjectName(QStringLiteral("TimerAfterScroll"));
    }

    // Number and wParam of each message the base passes on to moduleMessage; kTablesChanged is
    // handled by the base and never lands here.
    QList<std::pair<int, int>> received;
    QLabel* count = nullptr;
    QList<QToolButton*> filterButtons;
    QLabel* filterLabel = nullptr;
    QLineEdit* filterEdit = nullptr;
    QTimer* afterScroll = nullptr;

    // The window's own action of that name, or null if none was built.
    QAction* act(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

protected:
    // Returning true marks the message as handled by the module.
    bool moduleMessage(const WindowMessage& message) override {
        received.append({message.number(), message.wParam()});
        return true;
    }
};

// A countries module with a grid of its table.
class GridModule final : public tFormMdi {
public:
    // A grid with one level and two designed columns, each given as name, field, caption and
    // width, showing the module's Tabla through a DataSetModel; the record count goes into the
    // status bar.
    explicit GridModule(TFormModuloDatos& module)
        : tFormMdi(module, nullptr, false, 0, FunctionCountries) {
        setObjectName(QStringLiteral("FormCountriesGrid"));
        grid = new grids::GridWidget(this);
        grid->setObjectName(QStringLiteral("cxGrid"));
        view = new grids::GridTableView;
        view->setObjectName(QStringLiteral("TableView"));
        QList<grids::ColumnDesign> columns(2);
        columns[0] = {"ColId", "Id", "Id", 60};
        columns[1] = {"ColName", "sNombre", "Country", 160};
        view->setColumns(columns);
        grid->addLevel(QStringLiteral("Countries"), view);
        model = new engine::DataSetModel(*Tabla, this);
        model->setObjectName(QStringLiteral("Ds"));
        grid->setSource(Tabla, model);
        setCentralWidget(grid);
        count = new QLabel(this);
        count->setObjectName(QStringLiteral("PanelNumReg"));
        statusBar()->addWidget(count);
    }

    grids::GridWidget* grid = nullptr;
    grids::GridTableView* view = nullptr;
    engine::DataSetModel* model = nullptr;
    QLabel* count = nullptr;
};

// An information pane with the attachment tabs, in the order a records module has them.
class InfoPane final : public QTabWidget {
public:
    // Six pages in the order of a records module; all but tsVacia get a label, so tsVacia is the
    // page that holds nothing.
    InfoPane() {
        setObjectName(QStringLiteral("pcInfo"));
        for (const char* name :
             {"tsNotas", "tsDocRtf", "tsHojaCalc", "tsImagen", "tsHistorial", "tsVacia"}) {
            auto* page = new QWidget;
            page->setObjectName(QString::fromLatin1(name));
            if (qstrcmp(name, "tsVacia") != 0)
                new QLabel(QString::fromLatin1(name), page);
            addTab(page, QString::fromLatin1(name));
        }
    }
    QWidget* page(const char* name) const { return findChild<QWidget*>(QString::fromLatin1(name)); }
};

} // namespace

class TestFormMdi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void captionHelpAndSize();
    void becomesActiveAndShowsItsCount();
    void recordCommandsReachTheModule();
    void tablesChangedRefreshes_data();
    void tablesChangedRefreshes();
    void actionsFollowTheRecordCount_data();
    void actionsFollowTheRecordCount();
    void sharedActionsFollowOnlyTheActiveModule();
    void closingHandsBackTheActiveRole_data();
    void closingHandsBackTheActiveRole();
    void cancellingFiltersAsksFromTwoThousand_data();
    void cancellingFiltersAsksFromTwoThousand();
    void toolbarsTakeTheirRules();
    void gridReopensAsItWasClosed();
    void deletingTheAvailableRecordsEmptiesTheModule();
    void dockedAndOnItsOwn();
    void emptyTabGivesWayToAMarkedOne_data();
    void emptyTabGivesWayToAMarkedOne();
    void paneTabsTakeTheMenuCaptions();

private:
    // Valid only after init has opened the fixture's data module.
    TFormModuloDatos& module() { return *m_data->module(); }
    // Leaves exactly this many countries in the table.
    void fillCountries(int count);

    std::unique_ptr<test::DataFolderFixture> m_data;
    std::unique_ptr<TFormComun> m_comun;
};

void TestFormMdi::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    setDirectorioDatosPrograma(m_data->path());
    optionsStore().reset();
    QVERIFY(m_data->openModule());
    m_comun = std::make_unique<TFormComun>();
    ActiveModule::instance().set(nullptr);
}

void TestFormMdi::cleanup() {
    ActiveModule::instance().set(nullptr);
    m_comun.reset();
    m_data.reset();
}

// Empties BdPaises and inserts all rows in one multi-row insert, whose result is the number of
// rows affected. With a count of 0 the insert is skipped, since it would have no values list.
void TestFormMdi::fillCountries(int count) {
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("delete from BdPaises"));
    QVERIFY(query.execSql().ok());
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows.append(QStringLiteral("('Country %1')").arg(i));
    if (!rows.isEmpty()) {
        query.setSql(QStringLiteral("insert into BdPaises (sNombre) values ") +
                     rows.join(QLatin1Char(',')));
        const Result<int> inserted = query.execSql();
        QVERIFY2(inserted.ok(), qPrintable(inserted.message()));
        QCOMPARE(*inserted, count);
    }
}

void TestFormMdi::captionHelpAndSize() {
    CountriesModule window(module(), QStringLiteral("FormCountries"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Countries"));
    // The help context and minimum size come from the function code, not from anything the test
    // module sets.
    QCOMPARE(window.property(kHelpContextProperty).toInt(), 510);
    QCOMPARE(window.minimumSize(), QSize(300, 200));
    QCOMPARE(window.Tabla, &module().TblPaises);
    // fMostrado stays false until the window is shown.
    QVERIFY(!window.fMostrado());
}

void TestFormMdi::becomesActiveAndShowsItsCount() {
    CountriesModule window(module(), QStringLiteral("FormCountries"));
    window.show();
    QVERIFY(window.fMostrado());
    QCOMPARE(Modulo_Activo(), &window);
    QVERIFY(module().TblPaises.isOpen());
    // The number is shown as given, -1 included; only the tooltip names what it counts.
    window.Mostrar_Num_Registros(-1);
    QCOMPARE(window.count->text(), QStringLiteral("-1"));
    window.Mostrar_Num_Registros(7);
    QCOMPARE(window.count->text(), QStringLiteral("7"));
    QCOMPARE(window.count->toolTip(), QStringLiteral("Number of available records"));
}

void TestFormMdi::recordCommandsReachTheModule() {
    CountriesModule window(module(), QStringLiteral("FormCountries"));
    window.show();
    m_comun->action(QStringLiteral("AccCopiar"))->setEnabled(true);
    m_comun->action(QStringLiteral("AccCopiar"))->trigger();
    // Two routes to the same handler: the shared AccCopiar action posts wParam 2 to the active
    // module, and a direct post sends 4; QTRY_COMPARE waits for both and they arrive in posting
    // order.
    postWindowMessage(&window, msg::kRecordCommand, 4);
    QTRY_COMPARE(window.received.size(), 2);
    QCOMPARE(window.received.at(0), std::make_pair(msg::kRecordCommand, 2));
    QCOMPARE(window.received.at(1), std::make_pair(msg::kRecordCommand, 4));
}

// wParam 0 refreshes every table, the module's own function code refreshes it, and another
// function's code leaves it alone.
void TestFormMdi::tablesChangedRefreshes_data() {
    QTest::addColumn<int>("wParam");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("every table") << 0 << true;
    QTest::newRow("countries") << int(FunctionCountries) << true;
    QTest::newRow("groups") << int(FunctionGroups) << false;
}

void TestFormMdi::tablesChangedRefreshes() {
    QFETCH(int, wParam);
    QFETCH(bool, refreshed);
    CountriesModule window(module(), QStringLiteral("FormCountries"));
    window.show();
    const int before = module().TblPaises.recordCount();
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("insert into BdPaises (sNombre) values ('Atlantis')"));
    QVERIFY(query.execSql().ok());
    // A row inserted through a separate query does not change the open table's count until it is
    // refreshed.
    QCOMPARE(module().TblPaises.recordCount(), before);
    // sendWindowMessage delivers at once and reports whether the message was handled, so the count
    // can be checked right after it.
    QVERIFY(sendWindowMessage(&window, msg::kTablesChanged, wParam));
    QCOMPARE(module().TblPaises.recordCount(), refreshed ? before + 1 : before);
    QVERIFY(window.received.isEmpty());
}

// A count of 0 switches the record actions off and 1 switches them on; -1 makes the method count
// the table itself, which here is not empty.
void TestFormMdi::actionsFollowTheRecordCount_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("computed from the table") << -1 << true;
}

void TestFormMdi::actionsFollowTheRecordCount() {
    QFETCH(int, records);
    QFETCH(bool, enabled);
    CountriesModule window(module(), QStringLiteral("FormCountries"));
    window.show();
    window.Actualizar_Acciones(records);
    for (const char* name : {"AccVer", "AccCopiar", "AccEliminar", "AccEditar", "AccInformes"})
        QCOMPARE(window.act(name)->isEnabled(), enabled);
    // The shared copies of the record actions follow the same count as the window's own.
    for (const char* name : {"AccCopiar", "AccEliminar", "AccEditar", "AccInformes"})
        QCOMPARE(m_comun->action(QString::fromLatin1(name))->isEnabled(), enabled);
    QVERIFY(window.act("AccCrear")->isEnabled());
    QVERIFY(m_comun->action(QStringLiteral("AccCrear"))->isEnabled());
    QCOMPARE(m_comun->action(QStringLiteral("AccLocalizar"))->isEnabled(), enabled);
    // Nothing has been searched for yet.
    QVERIFY(!m_comun->action(QStringLiteral("AccRepBuscar"))->isEnabled());
    // The history has no windows yet: its actions stay off whatever the count.
    QVERIFY(!m_comun->action(QStringLiteral("AccHistorial"))->isEnabled());
}

// Both windows are shown, so second is active. first's update with 0 records disables its own edit
// action, but the shared one keeps the state from second's 3 records.
void TestFormMdi::sharedActionsFollowOnlyTheActiveModule() {
    CountriesModule first(module(), QStringLiteral("FormFirst"));
    CountriesModule second(module(), QStringLiteral("FormSecond"));
    first.show();
    second.show();
    second.Actualizar_Acciones(3);
    first.Actualizar_Acciones(0);
    QVERIFY(!first.act("AccEditar")->isEnabled());
    QVERIFY(m_comun->action(QStringLiteral("AccEditar"))->isEnabled());
}

void TestFormMdi::closingHandsBackTheActiveRole_data() {
    QTest::addColumn<bool>("reverseOrder");
    QTest::newRow("reverse order") << true;
    QTest::newRow("same order") << false;
}

void TestFormMdi::closingHandsBackTheActiveRole() {
    QFETCH(bool, reverseOrder);
    CountriesModule first(module(), QStringLiteral("FormFirst"));
    CountriesModule second(module(), QStringLiteral("FormSecond"));
    first.show();
    second.show();
    QCOMPARE(Modulo_Activo(), &second);
    // Each module shown while another is active keeps that one as ModuloAnterior.
    QCOMPARE(second.ModuloAnterior.data(), &first);
    if (reverseOrder) {
        // Closing the active module hands the active role back to the module it replaced.
        second.close();
        QCOMPARE(Modulo_Activo(), &first);
        first.close();
    } else {
        first.close();
        QCOMPARE(Modulo_Activo(), &second); // the one the user works in stays active
        second.close();
    }
    QCOMPARE(Modulo_Activo(), nullptr);
    QVERIFY(!first.fMostrado());
    QVERIFY(!second.fMostrado());
}

// 1999 records cancel with no question. 2000 records with both filters active raise it, and
// answering no keeps the filters (false). With only one filter active there is no question even at
// 2000.
void TestFormMdi::cancellingFiltersAsksFromTwoThousand_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("enabledButtons");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("1999 records") << 1999 << 2 << false << false << true;
    QTest::newRow("2000 records, no keeps them") << 2000 << 2 << false << true << false;
    QTest::newRow("2000 records, yes") << 2000 << 2 << true << true << true;
    QTest::newRow("2000 records, one filter") << 2000 << 1 << false << false << true;
}

void TestFormMdi::cancellingFiltersAsksFromTwoThousand() {
    QFETCH(int, records);
    QFETCH(int, enabledButtons);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, cancel);
    fillCountries(records);
    CountriesModule window(module(), QStringLiteral("FormCountries"));
    // The first enabledButtons cancel buttons are switched on; the rest are off.
    for (int i = 0; i < window.filterButtons.size(); ++i)
        window.filterButtons.at(i)->setEnabled(i < enabledButtons);
    // Earlier dialogs are cleared so only this call's question is counted.
    m_data->dialogs.clear();
    m_data->dialogs.answer(answer);
    QCOMPARE(window.Confirmar_Cancelar_Filtros(false, false), cancel);
    QCOMPARE(m_data->dialogs.count(), asked ? 1 : 0);
    if (asked) {
        // The question states the record count and separates its paragraphs with "\r\r".
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("The database contains 2000 records.\r\rIf all the global "
                                "filters are cancelled, the performance of the program will be "
                                "affected.\r\rDo you want to cancel all the global filters now?"));
        QVERIFY(m_data->dialogs.last().defaultIsOther);
    }
    // Forced, the filters go without a question.
    m_data->dialogs.clear();
    QVERIFY(window.Confirmar_Cancelar_Filtros(true, false));
    QCOMPARE(m_data->dialogs.count(), 0);
}

// After show the groups bar is hidden and may not dock anywhere, while the edition bar may sit
// only at the top or bottom. The title is padded with spaces, AccCopiar gets Alt+Insert, and the
// filter controls take the name field's display label, with the label text followed by a space.
void TestFormMdi::toolbarsTakeTheirRules() {
    CountriesModule window(module(), QStringLiteral("FormCountries"));
    window.show();
    auto* groups = window.findChild<QToolBar*>(QStringLiteral("dxBarGrupos"));
    auto* edition = window.findChild<QToolBar*>(QStringLiteral("dxBarEdicion"));
    QVERIFY(groups->isHidden());
    QCOMPARE(groups->windowTitle(), QStringLiteral("Groups toolbar"));
    QCOMPARE(groups->allowedAreas(), Qt::NoToolBarArea);
    QCOMPARE(edition->windowTitle(), QStringLiteral("Edition toolbar"));
    QCOMPARE(edition->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("dxBarStaticTitulo"))->text(),
             QStringLiteral(" Countries management "));
    QCOMPARE(window.act("AccCopiar")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Insert));
    const QString label = module().TblPaises.field(u"sNombre")->displayLabel;
    QVERIFY(!label.isEmpty());
    QCOMPARE(window.filterLabel->text(), label + QLatin1Char(' '));
    QCOMPARE(window.filterEdit->toolTip(),
             QStringLiteral("Filter records by the content of field %1").arg(label));
    QCOMPARE(window.filterButtons.at(0)->toolTip(),
             QStringLiteral("Cancel the filter of field %1").arg(label));
    QCOMPARE(window.filterButtons.at(1)->toolTip(), QStringLiteral("Cancel the year filter"));
    QCOMPARE(window.afterScroll->interval(), 250);
}

void TestFormMdi::gridReopensAsItWasClosed() {
    // With fParamVentanas on, the grid's layout is kept when the window closes and applied when a
    // window of the same module opens.
    optionsRecord().set(opt::fParamVentanas, true);
    grids::ViewLayout closedWith;
    {
        GridModule window(module());
        window.show();
        // Once shown, the grid has its information record attached.
        QVERIFY(grids::infoOf(window.grid));
        QCOMPARE(window.count->text(), QString::number(module().TblPaises.recordCount()));
        grids::ViewLayout layout = window.view->captureLayout();
        // Only the first column's width changes, to 77, so a restored layout is easy to tell apart
        // from the designed width of 60.
        layout.columns[0].width = 77;
        QVERIFY(window.view->applyLayout(layout).ok());
        closedWith = window.view->captureLayout();
        window.close();
    }
    GridModule window(module());
    window.show();
    QCOMPARE(window.view->captureLayout().columns.at(0).width, 77);
    QCOMPARE(window.view->captureLayout().columns.at(0).width, closedWith.columns.at(0).width);
    // Saving and restoring the layout raises no dialog at all.
    QCOMPARE(m_data->dialogs.texts(), QStringList());
}

void TestFormMdi::deletingTheAvailableRecordsEmptiesTheModule() {
    fillCountries(5);
    CountriesModule window(module(), QStringLiteral("FormCountries"));
    window.show();
    window.Actualizar_Acciones(-1);
    QVERIFY(window.act("AccEditar")->isEnabled());
    // Both confirmations are answered yes; the first one names the 5 records about to go.
    m_data->dialogs.answer({true, true});
    QVERIFY(sendWindowMessage(&window, msg::kDeleteAvailable));
    QCOMPARE(m_data->dialogs.count(), 2);
    QVERIFY(m_data->dialogs.requests().first().text.startsWith(
        QStringLiteral("The 5 available records are going to be deleted.")));
    // The table is refreshed before counting so the deletion is read back from the database.
    QVERIFY(module().TblPaises.refresh().ok());
    QCOMPARE(module().TblPaises.recordCount(), 0);
    QVERIFY(!window.act("AccEditar")->isEnabled());
    // With no records left, the edit action is off while create stays on.
    QVERIFY(window.act("AccCrear")->isEnabled());
}

void TestFormMdi::dockedAndOnItsOwn() {
    QWidget page;
    CountriesModule window(module(), QStringLiteral("FormCountries"));
    window.setParent(&page);
    // A docked module with a parent is no longer a window of its own, yet showing it still makes
    // it the active module.
    window.setDocked(true);
    QVERIFY(!window.isWindow());
    page.show();
    window.show();
    QCOMPARE(Modulo_Activo(), &window);
    window.close();
    QCOMPARE(Modulo_Activo(), nullptr);
    window.setParent(nullptr);
    // Undocked and without a parent, it is a top-level window again.
    window.setDocked(false);
    QVERIFY(window.isWindow());
}

// Columns: the fCambiarVentanaInfo option, whether the spreadsheet tab is marked, and the tab
// expected to end up selected.
void TestFormMdi::emptyTabGivesWayToAMarkedOne_data() {
    QTest::addColumn<bool>("switchOption");
    QTest::addColumn<bool>("spreadsheet");
    QTest::addColumn<QString>("selected");
    QTest::newRow("to the spreadsheet") << true << true << "tsHojaCalc";
    QTest::newRow("option off") << false << true << "tsNotas";
    QTest::newRow("nothing marked") << true << false << "tsNotas";
}

// A record without notes but with a spreadsheet, seen on the notes tab, shows the spreadsheet
// once the history and document tabs turn out empty.
void TestFormMdi::emptyTabGivesWayToAMarkedOne() {
    QFETCH(bool, switchOption);
    QFETCH(bool, spreadsheet);
    QFETCH(QString, selected);
    optionsRecord().set(opt::fCambiarVentanaInfo, switchOption);
    engine::Query insert(module().DbBds);
    // A new group named "Bare" with no notes, document or image, so only the spreadsheet check can
    // mark a tab.
    insert.setSql(QStringLiteral("insert into BdGrupos (pFuncion, sNombre) values (1, 'Bare')"));
    QVERIFY(insert.execSql().ok());
    engine::Table records(module().DbBds, kBdGrupos);
    QVERIFY(records.open().ok());
    QVERIFY(records.locate(QStringLiteral("sNombre"), {QStringLiteral("Bare")}));
    InfoPane pane;
    pane.setCurrentIndex(0);
    // Each call marks its tab when the named field of the current record has content; tsHojaCalc
    // has no field and takes its answer from the callback instead.
    Marcar_Pestana(&records, &pane, pane.page("tsNotas"), QStringLiteral("mNotas"));
    Marcar_Pestana(&records, &pane, pane.page("tsDocRtf"), QStringLiteral("mDocRtf"));
    Marcar_Pestana(&records, &pane, pane.page("tsHojaCalc"), QString(),
                   [spreadsheet] { return spreadsheet; });
    Marcar_Pestana(&records, &pane, pane.page("tsImagen"), QStringLiteral("Imagen"));
    QVERIFY(!tabMarked(&pane, 0));
    QCOMPARE(tabMarked(&pane, 2), spreadsheet);
    // Moves away from the empty notes tab only when the option is on and some tab is marked;
    // otherwise tsNotas stays selected.
    Seleccionar_Pestana(&records, &pane);
    QCOMPARE(pane.currentWidget()->objectName(), selected);
    // A closed data set clears every mark.
    Marcar_Pestana(nullptr, &pane, pane.page("tsHojaCalc"), QString(), [] { return true; });
    QVERIFY(!tabMarked(&pane, 2));
}

void TestFormMdi::paneTabsTakeTheMenuCaptions() {
    optionsRecord().set(opt::fVerTabsInfo, true);
    InfoPane pane;
    QMenu menu;
    for (const char* caption : {"&Notes", "&Document", "&Spreadsheet", "&Image", "&History"})
        menu.addAction(QString::fromLatin1(caption));
    // The first five tabs take the menu captions in order, without the "&"; the sixth has no menu
    // item and keeps its own text.
    Preparar_Info(&pane, &menu);
    QCOMPARE(pane.tabText(0), QStringLiteral("Notes"));
    QCOMPARE(pane.tabText(4), QStringLiteral("History"));
    QCOMPARE(pane.tabText(5), QStringLiteral("tsVacia"));
    // Tab visibility follows fVerTabsInfo, and the empty last page stays hidden even with the
    // option on.
    Preparar_Pestanas(&pane, true);
    QVERIFY(pane.isTabVisible(0));
    QVERIFY(!pane.isTabVisible(5)); // the last page holds nothing
    optionsRecord().set(opt::fVerTabsInfo, false);
    Preparar_Pestanas(&pane, true);
    QVERIFY(!pane.isTabVisible(0));
}

QTEST_MAIN(TestFormMdi)
#include "tst_form_mdi.moc"
