/*
 * Exercises the grid services end to end over the data module opened by the fixture. Each test
 * gets a fresh GridServices instance, kept installed by a ScopedService while the test runs, and
 * the module's main query already open. Most tests then build a records window whose grid has a
 * table level and a card level, and call Configurar_cxGrid on it. The checks cover view and query
 * state, SQL text, protected columns, record counts, layout and toolbar round trips through a
 * ConfigStore, and fetching on demand over a large table. The grid-query callback given in init
 * reads m_window, so each test points it at its window right after building it.
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/data_set_model.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/table.h"
#include "grids/config_store.h"
#include "grids/grid_card_view.h"
#include "grids/grid_services_state.h"
#include "grids/grid_table_view.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "grids/stored_controls.h"
#include "grids/toolbar_layout.h"
#include "test_support.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>

using namespace tovik;
using namespace tovik::grids;

namespace {

// Both levels get these same four designs, so later tests check the memo column at index 2 and the
// mPasswords column at index 3 by position.
QList<ColumnDesign> recordColumns() {
    QList<ColumnDesign> columns(4);
    columns[0] = {"ColName", "sNombre", "Name", 160};
    columns[1] = {"ColGroup", "pGrupo", "Group", 80, HorizontalAlignment::Right};
    columns[2] = {"ColNotes", "mNotas", "Notes", 200};
    columns[2].editor = EditorKind::Memo;
    // The window forgets to mark the site list: the services still treat it as a secret.
    columns[3] = {"ColSites", "mPasswords", "Sites", 120};
    return columns;
}

// A records window: toolbars and a grid with a table level and a card level over a data set.
struct RecordsWindow {
    // Builds the whole window before configure is called. The table view is added first, so it is
    // level 0, and the card view is level 1. The DataSetModel lives in a member so that the grid's
    // source stays valid while the struct exists.
    explicit RecordsWindow(engine::DataSet& dataSet) {
        window.setObjectName(QStringLiteral("FormRecords"));
        for (const char* name : {"BarRecords", "BarTools"}) {
            auto* bar = new QToolBar(QString::fromLatin1(name), &window);
            bar->setObjectName(QString::fromLatin1(name));
            bar->addAction(QString::fromLatin1(name));
            window.addToolBar(bar);
        }
        grid = new GridWidget(&window);
        grid->setObjectName(QStringLiteral("cxGrid"));
        table = new GridTableView;
        table->setObjectName(QStringLiteral("TableView"));
        table->setColumns(recordColumns());
        cards = new GridCardView;
        cards->setObjectName(QStringLiteral("CardView"));
        cards->setColumns(recordColumns());
        // Captions are left empty here; queryViewsRunInGridMode expects configuration to fill them
        // from the title, as "Passwords (table)" and "Passwords (cards)".
        grid->addLevel(QString(), table);
        grid->addLevel(QString(), cards);
        window.setCentralWidget(grid);
        model = std::make_unique<engine::DataSetModel>(dataSet);
        grid->setSource(&dataSet, model.get());
        window.resize(800, 500);
    }

    // Each count reported through recordCount is appended to counts. The lambda captures this, so
    // it only works while this RecordsWindow is alive.
    tInfocxGrid* configure(const QString& defaultSort = QStringLiteral("SNombre")) {
        GridSetup setup;
        setup.window = &window;
        setup.grid = grid;
        setup.title = QStringLiteral("PASSWORDS");
        setup.defaultSortList = defaultSort;
        setup.searchableList = QStringLiteral("sNombre");
        setup.recordCount = [this](int count) { counts.append(count); };
        return Configurar_cxGrid(setup);
    }

    QMainWindow window;
    GridWidget* grid = nullptr;
    GridTableView* table = nullptr;
    GridCardView* cards = nullptr;
    std::unique_ptr<engine::DataSetModel> model;
    // Every record count the services report, in order; levelChangeMovesTheDataAndCounts clears it
    // and reads the last one.
    QList<int> counts;
};

} // namespace

class TestGridServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void queryViewsRunInGridMode();
    void sortingAndFilteringRebuildTheQuery();
    void setUpBeforeTheQueryOpens();
    void protectedColumnOffersNothing();
    void levelChangeMovesTheDataAndCounts();
    void reopenedWindowLooksAsItWasClosed();
    void gridScrollsToTheEndFetchingOnDemand();

private:
    // Dereferences the fixture's module, so it is only usable between init and cleanup.
    TFormModuloDatos& module() { return *m_data->module(); }

    std::unique_ptr<test::DataFolderFixture> m_data;
    std::unique_ptr<GridServices> m_services;
    std::unique_ptr<ScopedService<GridServices>> m_scope;
    // Points at the running test's RecordsWindow on the stack; while it is null the callback given
    // in init answers nullopt.
    RecordsWindow* m_window = nullptr;
};

// Order matters: the module must be open before the services are installed and
// Iniciar_UtilDevExpress is given it. QryPpal is opened last, so tests start with an open query;
// setUpBeforeTheQueryOpens closes it again.
void TestGridServices::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    QVERIFY(m_data->openModule());
    m_services = std::make_unique<GridServices>();
    m_scope = std::make_unique<ScopedService<GridServices>>(*m_services);
    Iniciar_UtilDevExpress(
        module(),
        [this]() -> std::optional<GridQuery> {
            if (!m_window)
                return std::nullopt;
            // The query state comes from the info object that Configurar_cxGrid attached to the
            // grid.
            return infoOf(m_window->grid)->gridQuery();
        },
        nullptr, nullptr);
    QVERIFY(module().QryPpal.open().ok());
}

// Tears down in reverse order of init. m_window is cleared first so the callback stops reading the
// stack window, and the scope is reset before the services it holds a reference to.
void TestGridServices::cleanup() {
    m_window = nullptr;
    m_scope.reset();
    m_services.reset();
    m_data.reset();
}

void TestGridServices::queryViewsRunInGridMode() {
    RecordsWindow w(module().QryPpal);
    m_window = &w;
    const tInfocxGrid* info = w.configure();
    QVERIFY(info);
    // The info object's name is "InfocxGrid" followed by the grid's object name "cxGrid".
    QCOMPARE(info->objectName(), QStringLiteral("InfocxGridcxGrid"));
    QCOMPARE(infoOf(w.grid), info);
    QCOMPARE(Titulo_Control(w.grid), QStringLiteral("PASSWORDS"));
    QVERIFY(w.table->gridMode());
    QVERIFY(w.cards->gridMode());
    QVERIFY(module().QryPpal.gridMode());
    QCOMPARE(w.grid->levelCaption(0), QStringLiteral("Passwords (table)"));
    QCOMPARE(w.grid->levelCaption(1), QStringLiteral("Passwords (cards)"));
    // The default sort asked for by name, so the query is ordered by it in SQL.
    QCOMPARE(w.table->sorting().value(0).first, QStringLiteral("sNombre"));
    // The grid's count must come from the query, not from rows loaded into the view.
    QCOMPARE(w.grid->recordCount(), module().QryPpal.recordCount());
    QCOMPARE(m_data->dialogs.texts(), QStringList());
}

// The external condition is set after configure, so the header click is what must rebuild the SQL
// with both clauses and reopen the query.
void TestGridServices::sortingAndFilteringRebuildTheQuery() {
    RecordsWindow w(module().QryPpal);
    m_window = &w;
    w.configure();
    module().sFiltroExterno = QStringLiteral("pGrupo > 0");

    w.table->clickHeader(QStringLiteral("pGrupo"), false);
    // sql() is a list of lines, so contains needs a line that reads exactly "order by pGrupo ASC".
    QVERIFY(module().QryPpal.sql().contains(QStringLiteral("order by pGrupo ASC")));
    QVERIFY(module().QryPpal.sql().contains(QStringLiteral("where pGrupo > 0")));
    QVERIFY(module().QryPpal.isOpen());

    // The drop-down lists the values of the whole table under the window's condition.
    const QList<FilterValue> groups = w.table->filterValues(QStringLiteral("pGrupo"));
    QVERIFY(!groups.isEmpty());
    const QVariant first = groups.first().value;
    // The column filter is ANDed onto the external condition, each part in parentheses. For
    // example, a first value of 3 gives "where (pGrupo > 0) and (pGrupo = 3)".
    QVERIFY(w.table->setColumnFilterValues(QStringLiteral("pGrupo"), {first}).ok());
    // filter picks the SQL lines that contain "where"; value(0) yields an empty string if there
    // are none, so the comparison then fails.
    const QString where = module().QryPpal.sql().filter(QStringLiteral("where")).value(0);
    QCOMPARE(where, QStringLiteral("where (pGrupo > 0) and (pGrupo = %1)").arg(first.toInt()));
    // Every row of the reopened query must hold the chosen group.
    for (int row = 0; row < module().QryPpal.recordCount(); ++row)
        QCOMPARE(module().QryPpal.valueAt(row, module().QryPpal.fieldIndex(u"pGrupo")), first);
    QCOMPARE(w.grid->recordCount(), module().QryPpal.recordCount());
}

// The window is configured over a closed query, so opening it afterwards must still switch it to
// grid mode and set up the columns from the field types.
void TestGridServices::setUpBeforeTheQueryOpens() {
    module().QryPpal.close();
    RecordsWindow w(module().QryPpal);
    m_window = &w;
    w.configure();
    QVERIFY(module().QryPpal.open().ok());
    QVERIFY(module().QryPpal.gridMode());
    // The fields' kinds are known now: the notes are a memo, which grid mode does not sort.
    QVERIFY(!w.table->columns().at(2).sortable);
    // The site column is protected although its design did not mark it.
    QVERIFY(w.table->columns().at(3).protectedValues);
    QVERIFY(!w.table->filterValues(QStringLiteral("pGrupo")).isEmpty());
    QCOMPARE(w.grid->recordCount(), module().QryPpal.recordCount());
    QCOMPARE(m_data->dialogs.texts(), QStringList());
}

// A protected field offers no filter values and refuses any value it is given.
void TestGridServices::protectedColumnOffersNothing() {
    RecordsWindow w(module().QryPpal);
    m_window = &w;
    const tInfocxGrid* info = w.configure();
    QVERIFY(info->fields().isProtectedField(QStringLiteral("mPasswords")));
    QVERIFY(w.table->columns().at(3).protectedValues);
    QVERIFY(w.table->filterValues(QStringLiteral("mPasswords")).isEmpty());
    QVERIFY(
        !w.table->setColumnFilterValues(QStringLiteral("mPasswords"), {QStringLiteral("x")}).ok());
}

void TestGridServices::levelChangeMovesTheDataAndCounts() {
    RecordsWindow w(module().QryPpal);
    m_window = &w;
    w.configure();
    // Drops the counts reported during configure, so only those from the level switch remain.
    w.counts.clear();
    // Switching to the card level moves the data set from the table view to the cards and reorders
    // the query by the default sort.
    w.grid->setActiveLevel(1);
    QCOMPARE(w.cards->dataSet(), &module().QryPpal);
    QCOMPARE(w.table->dataSet(), nullptr);
    QVERIFY(module().QryPpal.sql().contains(QStringLiteral("order by SNOMBRE NOCASE")));
    QVERIFY(!w.counts.isEmpty());
    QCOMPARE(w.counts.last(), module().QryPpal.recordCount());
}

// Opens a groups window, changes its layout and toolbars, saves them on close, then opens a fresh
// window and expects the same state back.
void TestGridServices::reopenedWindowLooksAsItWasClosed() {
    ConfigStore store(module().DbBds);
    engine::Table& groups = module().aux->TblGrupos;
    QVERIFY(groups.isOpen() || groups.open().ok());
    QList<ColumnDesign> columns(3);
    columns[0] = {"ColName", "sNombre", "Name", 160};
    columns[1] = {"ColFunction", "pFuncion", "Function", 80};
    columns[2] = {"ColNotes", "mNotas", "Notes", 200};

    // Both opens use the object name "FormGroups" as the key for GridLayoutControl, so the second
    // open reads what the first close saved.
    auto open = [&](QMainWindow& window, GridWidget& grid, GridTableView& view,
                    engine::DataSetModel& model) {
        window.setObjectName(QStringLiteral("FormGroups"));
        for (const char* name : {"BarRecords", "BarTools", "BarHelp"}) {
            auto* bar = new QToolBar(QString::fromLatin1(name), &window);
            bar->setObjectName(QString::fromLatin1(name));
            window.addToolBar(bar);
        }
        grid.setObjectName(QStringLiteral("cxGrid"));
        view.setObjectName(QStringLiteral("TableView"));
        view.setColumns(columns);
        grid.addLevel(QStringLiteral("Groups"), &view);
        grid.setSource(&groups, &model);
        GridSetup setup;
        setup.window = &window;
        setup.grid = &grid;
        setup.title = QStringLiteral("Groups");
        Configurar_cxGrid(setup);
        GridLayoutControl gridControl(grid, window.objectName());
        ToolbarLayoutControl bars(window, QStringLiteral("dxBarManager"));
        Config_Grid_Al_Abrir(store, gridControl, true, false, 0);
        Config_Barras_Al_Abrir(store, bars, true, true, 0);
    };
    // Saves through controls built with the same window name and bar manager name that open uses.
    auto close = [&](QMainWindow& window, GridWidget& grid) {
        GridLayoutControl gridControl(grid, window.objectName());
        ToolbarLayoutControl bars(window, QStringLiteral("dxBarManager"));
        Config_Al_Cerrar(store, gridControl, 0);
        Config_Barras_Al_Cerrar(store, bars, 0);
    };

    ViewLayout closedWith;
    QList<ToolbarState> barsClosedWith;
    {
        QMainWindow window;
        auto* grid = new GridWidget(&window);
        auto* view = new GridTableView;
        engine::DataSetModel model(groups);
        window.setCentralWidget(grid);
        open(window, *grid, *view, model);
        // Over a plain table, rather than a query, the view does not run in grid mode.
        QVERIFY(!view->gridMode());
        // After this, column 0 is 222 wide and sits at position 2, column 2 moves to position 0
        // and is the only sort key, descending, and pFuncion at index 1 is grouped.
        ViewLayout layout = view->captureLayout();
        layout.columns[0].width = 222;
        layout.columns[0].position = 2;
        layout.columns[2].position = 0;
        for (ColumnLayout& column : layout.columns)
            column.sortIndex = -1, column.sortOrder = SortOrder::None;
        layout.columns[2].sortOrder = SortOrder::Descending;
        layout.columns[2].sortIndex = 0;
        layout.columns[1].groupIndex = 0;
        QVERIFY(view->applyLayout(layout).ok());
        window.findChild<QToolBar*>(QStringLiteral("BarTools"))->hide();
        QVERIFY(applyToolbars(window, {{"BarHelp", true, Qt::LeftToolBarArea, false}}).ok());
        // The expectation is what the view reports after applying, not the requested layout.
        closedWith = view->captureLayout();
        barsClosedWith = captureToolbars(window);
        close(window, *grid);
    }
    // The first window has been destroyed by now, so only the store carries state into this one.
    QMainWindow window;
    auto* grid = new GridWidget(&window);
    auto* view = new GridTableView;
    engine::DataSetModel model(groups);
    window.setCentralWidget(grid);
    open(window, *grid, *view, model);
    QCOMPARE(view->captureLayout(), closedWith);
    QCOMPARE(view->groupedFields(), QStringList{QStringLiteral("pFuncion")});
    QCOMPARE(captureToolbars(window), barsClosedWith);
    QVERIFY(window.findChild<QToolBar*>(QStringLiteral("BarTools"))->isHidden());
}

// Fills a new keyed table with 100000 rows, then checks that jumping to the last row of a
// grid-mode query loads only a small share of them.
void TestGridServices::gridScrollsToTheEndFetchingOnDemand() {
    QTemporaryDir folder;
    engine::TableSchema schema;
    schema.fields = {{"Id", engine::FieldType::AutoInc, 0, {}, false},
                     {"sNombre", engine::FieldType::String, 40, {}, false}};
    const QByteArray key("big table key");
    QVERIFY(engine::Session::createTableFile(folder.path(), "BdBig", schema, key).ok());
    engine::Session session;
    session.addPassword(key);
    engine::Database database(session, "Big", folder.path());
    constexpr int kRecords = 100000;
    {
        engine::Query fill(database);
        // %06d pads to six digits, so text order matches number order and the last row by sNombre
        // is "Record 100000".
        fill.setSql(QStringLiteral(
            "insert into BdBig (sNombre) select printf('Record %06d', value) from "
            "(with recursive n(value) as (select 1 union all select value + 1 from n "
            "where value < 100000) select value from n)"));
        const Result<int> inserted = fill.execSql();
        QVERIFY2(inserted.ok(), qPrintable(inserted.message()));
        QCOMPARE(*inserted, kRecords);
    }
    engine::Query query(database);
    query.objectName = QStringLiteral("QryBig"); // counted in BdBig
    query.setSql(QStringLiteral("select * from BdBig order by sNombre"));
    QVERIFY(query.open().ok());

    QMainWindow window;
    window.setObjectName(QStringLiteral("FormBig"));
    auto* grid = new GridWidget(&window);
    grid->setObjectName(QStringLiteral("cxGrid"));
    auto* view = new GridTableView;
    view->setObjectName(QStringLiteral("TableView"));
    view->setColumns({{"ColName", "sNombre", "Name", 200}});
    grid->addLevel(QStringLiteral("Big"), view);
    window.setCentralWidget(grid);
    engine::DataSetModel model(query);
    grid->setSource(&query, &model);
    GridSetup setup;
    setup.window = &window;
    setup.grid = grid;
    setup.title = QStringLiteral("Big");
    // No default sort is given, so the query keeps its own order by sNombre.
    Configurar_cxGrid(setup);
    window.resize(600, 400);
    // The window is shown and exposed so the view lays out and asks only for its visible rows.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(query.gridMode());
    QCOMPARE(query.recordCount(), kRecords);
    view->navigate(NavigateStep::Last);
    QCoreApplication::processEvents();
    // recNo counts from zero, so the last of 100000 rows is 99999.
    QCOMPARE(query.recNo(), kRecords - 1);
    QCOMPARE(query.value(u"sNombre").toString(), QStringLiteral("Record 100000"));
    // Fewer than 5000 of the 100000 rows may be fetched; on failure the message shows the actual
    // count.
    QVERIFY2(query.fetchedRowCount() < kRecords / 20,
             qPrintable(QString::number(query.fetchedRowCount())));
    QCOMPARE(grid->recordCount(), kRecords);
    QCOMPARE(m_data->dialogs.texts(), QStringList());
}

// QTEST_MAIN creates a full application, which the shown windows need.
QTEST_MAIN(TestGridServices)
#include "tst_grid_services.moc"
