/*
 * Tests the records window, TFormBdPpal, on its own against a data module opened from a temporary
 * data folder. init points the program data directory at the fixture, resets options, opens the
 * module and installs scoped grid services, a recording navigator and a scripted optional warning.
 * cleanup destroys the window first, then clears the active module, then removes each scoped
 * service before the object it points to. openWindow swaps editRecord for a recorder, so editor
 * requests are counted instead of showing dialogs. Most tests then compare module().sFiltroExterno
 * and QryPpal with counts queried straight from BdPpal, firing the window's timers by hand through
 * fire.
 */
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "engine/sql_dialect.h"
#include "errors/optional_warning.h"
#include "grids/grid_services_state.h"
#include "grids/grid_table_view.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "options/options_store.h"
#include "records/form_bd_ppal.h"
#include "records/form_editar_bd_ppal.h"
#include "records/records_filter.h"
#include "records/records_window_state.h"
#include "security/navigator_access.h"
#include "shell/active_module.h"
#include "test_support.h"
#include "util/clipboard.h"
#include "util/program_folders.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>

using namespace tovik;

namespace {

// Records every open request as a record Id with its minimise flag, and counts refreshIfVisible
// calls, so tests can compare exactly what the window asked of the navigator.
class RecordingNavigator final : public NavigatorAccess {
public:
    void open(qint64 recordId, bool minimiseMain) override {
        opened.append({recordId, minimiseMain});
    }
    void refreshIfVisible() override { ++refreshed; }
    QList<std::pair<qint64, bool>> opened;
    int refreshed = 0;
};

// Holds one editRecord request. The defaulted == lets QCOMPARE compare whole lists of requests.
struct EditorCall {
    int mode;
    bool copy;
    bool operator==(const EditorCall&) const = default;
};

// Compared as a whole string against the dialog texts, so any change in wording fails the
// empty-list tests.
const QString kNoRecords = QStringLiteral("The database has not available records");

// Fires a timer as its interval ending would, without waiting for it.
void fire(QTimer* timer) {
    // A failing QVERIFY returns only from fire, not from the calling test. An inactive timer has
    // no valid timerId to send.
    QVERIFY(timer->isActive());
    QTimerEvent ended(timer->timerId());
    QCoreApplication::sendEvent(timer, &ended);
}

} // namespace

class TestRecordsModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void partsAndCaptions();
    void filtersReachTheQuery();
    void removingAllFilters();
    void yearListOpensOnThisYear();
    void yearListHoldsTheRecordsYears();
    void nameFilterWaitsForTheLastKey();
    void nameFilterFindsTheTextLiterally();
    void emptyListWarns_data();
    void emptyListWarns();
    void commandsCallTheEditor_data();
    void commandsCallTheEditor();
    void navigatorCommands_data();
    void navigatorCommands();
    void noneCollapsesAndAPageRestores();
    void automaticPageChange_data();
    void automaticPageChange();
    void spreadsheetLoadsWhereTheUserStops();
    void stateComesBack_data();
    void stateComesBack();
    void copyingTheSitesIsGuarded_data();
    void copyingTheSitesIsGuarded();

private:
    // Valid only between init and cleanup, while m_data holds an opened module.
    TFormModuloDatos& module() { return *m_data->module(); }
    TFormBdPpal& openWindow();
    void closeWindow();
    qint64 insertRecord(const QString& name, const QString& extraColumns = {},
                        const QString& extraValues = {});
    void emptyTable();
    int countWhere(const QString& condition);
    template <class T>
    T* part(const char* name) const {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    QAction* act(const char* name) const { return part<QAction>(name); }
    // Menu entries are indexed in page order, so the Info* page constants double as menu
    // positions.
    QAction* menuItem(int page) const { return part<QMenu>("MenuInfo")->actions().at(page); }

    std::unique_ptr<test::DataFolderFixture> m_data;
    std::unique_ptr<grids::GridServices> m_services;
    // Each scope is declared after, and reset before, the object it registers.
    std::unique_ptr<ScopedService<grids::GridServices>> m_servicesScope;
    std::unique_ptr<RecordingNavigator> m_navigator;
    std::unique_ptr<ScopedService<NavigatorAccess>> m_navigatorScope;
    std::unique_ptr<test::ScriptedWarning> m_warning;
    std::unique_ptr<ScopedService<OptionalWarningService>> m_warningScope;
    // The grid query callback in init reads this pointer, so it stays null while no window is
    // open.
    std::unique_ptr<TFormBdPpal> m_window;
    // Cleared in init, so each test row starts with no recorded editor calls.
    QList<EditorCall> m_editorCalls;
};

void TestRecordsModule::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
    // The data directory is set before the options are reset and the module is opened, so both
    // work inside the fixture's folder.
    setDirectorioDatosPrograma(m_data->path());
    optionsStore().reset();
    QVERIFY(m_data->openModule());
    m_services = std::make_unique<grids::GridServices>();
    m_servicesScope = std::make_unique<ScopedService<grids::GridServices>>(*m_services);
    // Grid services get the query of the window's cxGrid through this callback. It returns nullopt
    // while no window exists or the grid carries no info.
    grids::Iniciar_UtilDevExpress(module(),
                                  [this]() -> std::optional<GridQuery> {
                                      if (!m_window)
                                          return std::nullopt;
                                      const grids::tInfocxGrid* info =
                                          grids::infoOf(part<grids::GridWidget>("cxGrid"));
                                      return info ? info->gridQuery() : std::nullopt;
                                  },
                                  {}, {});
    m_navigator = std::make_unique<RecordingNavigator>();
    m_navigatorScope = std::make_unique<ScopedService<NavigatorAccess>>(*m_navigator);
    m_warning = std::make_unique<test::ScriptedWarning>();
    m_warningScope = std::make_unique<ScopedService<OptionalWarningService>>(*m_warning);
    m_editorCalls.clear();
}

void TestRecordsModule::cleanup() {
    m_window.reset();
    ActiveModule::instance().set(nullptr);
    m_warningScope.reset();
    m_warning.reset();
    m_navigatorScope.reset();
    m_navigator.reset();
    m_servicesScope.reset();
    m_services.reset();
    m_data.reset();
}

TFormBdPpal& TestRecordsModule::openWindow() {
    m_window = std::make_unique<TFormBdPpal>(module(), nullptr);
    // The recorder returns true for every request and never opens the editor.
    m_window->editRecord = [this](int mode, bool copy) {
        m_editorCalls.append({mode, copy});
        return true;
    };
    m_window->resize(1000, 760);
    m_window->show();
    return *m_window;
}

void TestRecordsModule::closeWindow() {
    m_window->close();
    m_window.reset();
}

// Appends optional columns and values after sNombre. For example, "Old bank" with "pGrupo,
// FechaCreacion" and "1, '2015-06-01 10:00:00'" gives "insert into BdPpal (sNombre, pGrupo,
// FechaCreacion) values (" followed by the quoted name, then ", 1, '2015-06-01 10:00:00')". The Id
// is then looked up by name, so names must be distinct within a test; -1 means either step failed.
qint64 TestRecordsModule::insertRecord(const QString& name, const QString& extraColumns,
                                       const QString& extraValues) {
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("insert into BdPpal (sNombre%1) values (%2%3)")
                     .arg(extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns,
                          engine::sqlQuote(name),
                          extraValues.isEmpty() ? QString() : QStringLiteral(", ") + extraValues));
    if (!query.execSql().ok())
        return -1;
    query.setSql(
        QStringLiteral("select Id from BdPpal where sNombre = %1").arg(engine::sqlQuote(name)));
    if (!query.open().ok() || query.isEmpty())
        return -1;
    return query.value(0).toLongLong();
}

void TestRecordsModule::emptyTable() {
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("delete from BdPpal"));
    QVERIFY(query.execSql().ok());
}

// The condition is appended unchanged after "where". A failure returns -1, so any comparison with
// a real count fails.
int TestRecordsModule::countWhere(const QString& condition) {
    engine::Query query(module().DbBds);
    query.setSql(QStringLiteral("select count(*) as n from BdPpal where ") + condition);
    if (!query.open().ok() || query.isEmpty())
        return -1;
    return query.value(0).toInt();
}

void TestRecordsModule::partsAndCaptions() {
    TFormBdPpal& window = openWindow();
    QCOMPARE(window.property("helpContext").toInt(), 32010);
    QCOMPARE(window.windowTitle(), functionName(FunctionMain, true));
    const QList<std::pair<const char*, QString>> captions = {
        {"AccVer", "&View records"},
        {"AccEditar", "&Edit record"},
        {"AccCrear", "&Add record"},
        {"AccCopiar", "Copy record"},
        {"AccEliminar", "De&lete record"},
        {"AccSupFiltrosCategorias", "Remove global filters"},
        {"AccVentanaInfo", "In&formation window"},
        {"AccNavegarSitio", "Go to the current site"},
        {"AccNavegarSitioMinimizar", "Go to the current site and minimise"}};
    for (const auto& [name, caption] : captions)
        QCOMPARE(act(name)->text(), caption);
    QCOMPARE(part<QComboBox>("luGrupo")->toolTip(), QStringLiteral("Filter records by group"));
    auto* years = part<QComboBox>("cbFiltroAnio");
    // Neither a year nor a group is chosen when the window opens.
    QCOMPARE(years->currentIndex(), -1);
    auto* groups = part<QComboBox>("luGrupo");
    QVERIFY(groups->findText(QStringLiteral("Banks")) >= 0);
    QCOMPARE(groups->currentIndex(), -1);
    // Every caption shows whole beside its filter button ("Image" was cut).
    QHeaderView* header = part<grids::GridTableView>("gvTable")->treeView()->header();
    // Hidden columns are skipped. Each visible column must be at least its caption's text width
    // plus 16 + 6 = 22 pixels.
    for (int column = 0; column < header->count(); ++column) {
        const QString caption = header->model()->headerData(column, Qt::Horizontal).toString();
        if (!header->isSectionHidden(column))
            QVERIFY2(header->sectionSize(column) >=
                         header->fontMetrics().horizontalAdvance(caption) + 16 + 6,
                     qPrintable(caption));
    }
    auto* pages = part<QTabWidget>("pcInfo");
    // Seven info pages, the last being tsNinguna, each with one entry in MenuInfo; the first entry
    // starts checked.
    QCOMPARE(pages->count(), 7);
    QCOMPARE(pages->widget(6)->objectName(), QStringLiteral("tsNinguna"));
    QCOMPARE(part<QMenu>("MenuInfo")->actions().size(), 7);
    QVERIFY(menuItem(0)->isChecked());
    QCOMPARE(part<QTimer>("TimerFiltro")->interval(), 500);
    QCOMPARE(part<QTimer>("TimerAfterScroll")->interval(), 350);
    QVERIFY(!part<QTimer>("TimerFiltro")->isActive());
    // The list opened with every record, counted, and the commands that need one enabled.
    QCOMPARE(module().sFiltroExterno, QString());
    QVERIFY(module().QryPpal.isOpen());
    // "1 = 1" counts every row, so the unfiltered list must hold the whole table.
    QCOMPARE(module().QryPpal.recordCount(), countWhere(QStringLiteral("1 = 1")));
    QCOMPARE(part<QLabel>("PanelNumReg")->text(), QString::number(countWhere("1 = 1")));
    QVERIFY(act("AccNavegarSitio")->isEnabled());
    // With no filter set, the remove-all command starts disabled.
    QVERIFY(!act("AccSupFiltrosCategorias")->isEnabled());
    // The filter bar shows only when a saved state says so.
    QVERIFY(part<QToolBar>("dxBarFiltros")->isHidden());
    act("AccVerBarraFiltros")->trigger();
    QVERIFY(!part<QToolBar>("dxBarFiltros")->isHidden());
    // Closing closes the query.
    closeWindow();
    QVERIFY(!module().QryPpal.isOpen());
}

// Group and year chosen, the condition reaches the data module and the list shows what the
// table holds under it; each remove button then takes its own filter away.
void TestRecordsModule::filtersReachTheQuery() {
    insertRecord(QStringLiteral("Old bank"), QStringLiteral("pGrupo, FechaCreacion"),
                 QStringLiteral("1, '2015-06-01 10:00:00'"));
    openWindow();
    auto* groups = part<QComboBox>("luGrupo");
    const int banks = groups->findText(QStringLiteral("Banks"));
    const qint64 bankId = groups->itemData(banks).toLongLong();
    groups->setCurrentIndex(banks);
    // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the test
    // emits it to run the window's handler.
    Q_EMIT groups->activated(banks);
    const QString groupText = QStringLiteral("(pGrupo = %1)").arg(bankId);
    QCOMPARE(module().sFiltroExterno, groupText);
    QCOMPARE(module().QryPpal.recordCount(), countWhere(groupText));
    QVERIFY(part<QToolButton>("BtnSupFiltroGrupo")->isEnabled());
    QVERIFY(act("AccSupFiltrosCategorias")->isEnabled());

    auto* years = part<QComboBox>("cbFiltroAnio");
    // Year items carry a trailing space, so lookups use "2015 ".
    const int year2015 = years->findText(QStringLiteral("2015 "));
    years->setCurrentIndex(year2015);
    Q_EMIT years->activated(year2015);
    // The group condition comes first, and the year condition is joined to it with " and ".
    const QString both =
        groupText + QStringLiteral(" and (Extract(Year from FechaCreacion) = 2015)");
    QCOMPARE(module().sFiltroExterno, both);
    // Only the record inserted above is in that group and that year.
    QCOMPARE(module().QryPpal.recordCount(), 1);
    QCOMPARE(module().QryPpal.value(u"sNombre").toString(), QStringLiteral("Old bank"));
    QCOMPARE(part<QLabel>("PanelNumReg")->text(), QStringLiteral("1"));

    // Backspace in the group list removes the group filter alone.
    QTest::keyClick(groups, Qt::Key_Backspace);
    QCOMPARE(groups->currentIndex(), -1);
    QVERIFY(!part<QToolButton>("BtnSupFiltroGrupo")->isEnabled());
    QCOMPARE(module().sFiltroExterno, QStringLiteral("(Extract(Year from FechaCreacion) = 2015)"));
    part<QToolButton>("BtnSupFiltroAnio")->click();
    QCOMPARE(years->currentIndex(), -1);
    QCOMPARE(module().sFiltroExterno, QString());
    QVERIFY(!act("AccSupFiltrosCategorias")->isEnabled());
    QCOMPARE(module().QryPpal.recordCount(), countWhere(QStringLiteral("1 = 1")));
}

void TestRecordsModule::removingAllFilters() {
    openWindow();
    auto* groups = part<QComboBox>("luGrupo");
    groups->setCurrentIndex(0);
    Q_EMIT groups->activated(0);
    auto* name = part<QLineEdit>("edFiltroCampo");
    // setText only starts TimerFiltro; firing it applies the text.
    name->setText(QStringLiteral("zz"));
    fire(part<QTimer>("TimerFiltro"));
    // The text is uppercased and wrapped in %, so "zz" becomes '%ZZ%'.
    QVERIFY(module().sFiltroExterno.contains(QStringLiteral("'%ZZ%'")));
    QCOMPARE(module().QryPpal.recordCount(), 0);
    // With no record listed, going to a site is disabled.
    QVERIFY(!act("AccNavegarSitio")->isEnabled());
    // One command clears the group, empties the name edit and stops the pending timer.
    act("AccSupFiltrosCategorias")->trigger();
    QCOMPARE(groups->currentIndex(), -1);
    QCOMPARE(name->text(), QString());
    QVERIFY(!part<QTimer>("TimerFiltro")->isActive());
    QCOMPARE(module().sFiltroExterno, QString());
    QVERIFY(!act("AccSupFiltrosCategorias")->isEnabled());
    for (const char* button : {"BtnSupFiltroGrupo", "BtnSupFiltroAnio", "BtnSupFiltroCampo"})
        QVERIFY(!part<QToolButton>(button)->isEnabled());
    QVERIFY(module().QryPpal.recordCount() > 0);
    QVERIFY(act("AccNavegarSitio")->isEnabled());
    // Neither the empty list nor the reset raised any dialog.
    QCOMPARE(m_data->dialogs.count(), 0);
}

// Opened with no year chosen it shows this year; closed, the year shown is the filter.
void TestRecordsModule::yearListOpensOnThisYear() {
    openWindow();
    auto* years = part<QComboBox>("cbFiltroAnio");
    const QString thisYear = QString::number(QDate::currentDate().year()) + QLatin1Char(' ');
    // Opening the list selects this year but does not filter yet; closing it applies the year
    // shown.
    years->showPopup();
    QCOMPARE(years->currentText(), thisYear);
    QCOMPARE(module().sFiltroExterno, QString());
    years->hidePopup();
    QCOMPARE(module().sFiltroExterno,
             QStringLiteral("(Extract(Year from FechaCreacion) = %1)").arg(thisYear.trimmed()));
    QVERIFY(part<QToolButton>("BtnSupFiltroAnio")->isEnabled());
    // Backspace takes it away again.
    QTest::keyClick(years, Qt::Key_Backspace);
    QCOMPARE(years->currentIndex(), -1);
    QCOMPARE(module().sFiltroExterno, QString());
}

// Only the years some record was created in are offered, and this year; a record of another
// year added meanwhile is there the next time the list opens.
void TestRecordsModule::yearListHoldsTheRecordsYears() {
    insertRecord(QStringLiteral("Old bank"), QStringLiteral("FechaCreacion"),
                 QStringLiteral("'2015-06-01 10:00:00'"));
    openWindow();
    auto* years = part<QComboBox>("cbFiltroAnio");
    const auto items = [years] {
        QStringList texts;
        for (int i = 0; i < years->count(); ++i)
            texts.append(years->itemText(i));
        return texts;
    };
    // Builds the expected list the same way the window does: the stored creation years, any extra
    // years and this year, all passed through yearFilterItems.
    const auto expected = [this](const QList<int>& extra) {
        QList<int> stored = extra;
        engine::Query query(module().DbBds);
        query.setSql(QStringLiteral("select distinct Extract(Year from FechaCreacion) as Anio "
                                    "from BdPpal where FechaCreacion <> NULL"));
        if (query.open())
            for (query.first(); !query.eof(); query.next())
                stored.append(query.value(0).toInt());
        return yearFilterItems(stored, QDate::currentDate().year());
    };
    QCOMPARE(items(), expected({}));
    QVERIFY(items().contains(QStringLiteral("2015 ")));
    // Years no record has, such as 1900 or 2099, are not offered.
    QVERIFY(!items().contains(QStringLiteral("1900 ")));
    QVERIFY(!items().contains(QStringLiteral("2099 ")));

    insertRecord(QStringLiteral("Older bank"), QStringLiteral("FechaCreacion"),
                 QStringLiteral("'2009-02-03 08:00:00'"));
    // Opening the list again re-reads the stored years, so a year added after the window opened
    // appears.
    years->showPopup();
    years->hidePopup();
    QVERIFY(items().contains(QStringLiteral("2009 ")));
    QCOMPARE(items(), expected({}));
}

// Three quick keys: nothing is applied while typing, the timer runs again from each key, and
// its one firing applies the whole text.
void TestRecordsModule::nameFilterWaitsForTheLastKey() {
    TFormBdPpal& window = openWindow();
    // The window is activated so the key clicks reach the edit.
    window.activateWindow();
    auto* name = part<QLineEdit>("edFiltroCampo");
    auto* timer = part<QTimer>("TimerFiltro");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("ban"));
    // Every key restarts the single-shot timer. While it runs, sFiltroExterno stays empty, but the
    // remove button is already enabled.
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(module().sFiltroExterno, QString());
    QVERIFY(part<QToolButton>("BtnSupFiltroCampo")->isEnabled());
    fire(timer);
    QVERIFY(!timer->isActive());
    // "ban" becomes upper(sNombre) like '%BAN%' with a backslash escape character. The count query
    // below omits the escape because "ban" holds no wildcard.
    QCOMPARE(module().sFiltroExterno, QStringLiteral("(upper(sNombre) like '%BAN%' escape '\\')"));
    QCOMPARE(module().QryPpal.recordCount(),
             countWhere(QStringLiteral("upper(sNombre) like '%BAN%'")));
    // Clearing the edit by its button removes the filter at once.
    part<QToolButton>("BtnSupFiltroCampo")->click();
    QVERIFY(!timer->isActive());
    QCOMPARE(module().sFiltroExterno, QString());
}

void TestRecordsModule::nameFilterFindsTheTextLiterally() {
    // If _ and % acted as wildcards, the second name would also match: _ matches X and % matches
    // Y. Only the first name holds the characters literally, and the third must never match.
    for (const char* name : {"O'Brien_% Savings", "O'BrienXY Savings", "O'Brien Loans"})
        QVERIFY(insertRecord(QString::fromLatin1(name)) > 0);
    openWindow();
    auto* name = part<QLineEdit>("edFiltroCampo");
    name->setText(QStringLiteral("O'Brien_%"));
    fire(part<QTimer>("TimerFiltro"));
    QCOMPARE(module().QryPpal.recordCount(), 1);
    QCOMPARE(module().QryPpal.value(u"sNombre").toString(), QStringLiteral("O'Brien_% Savings"));
    // No error dialog appeared, so the quote inside the text did not break the SQL.
    QCOMPARE(m_data->dialogs.count(), 0);
}

void TestRecordsModule::emptyListWarns_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("view") << "AccVer";
    QTest::newRow("edit") << "AccEditar";
    QTest::newRow("delete") << "AccEliminar";
    // Enter and Delete on the grid must warn just like the actions.
    QTest::newRow("Enter on the grid") << "Enter";
    QTest::newRow("Delete on the grid") << "Delete";
}

void TestRecordsModule::emptyListWarns() {
    QFETCH(QString, how);
    emptyTable();
    openWindow();
    QCOMPARE(module().QryPpal.recordCount(), 0);
    QVERIFY(!act("AccNavegarSitio")->isEnabled());
    QVERIFY(!act("AccNavegarSitioMinimizar")->isEnabled());
    QVERIFY(act("AccCrear")->isEnabled());
    m_data->dialogs.clear();
    QTreeView* tree = part<grids::GridTableView>("gvTable")->treeView();
    if (how == u"Enter")
        QTest::keyClick(tree, Qt::Key_Return);
    else if (how == u"Delete")
        QTest::keyClick(tree, Qt::Key_Delete);
    else
        QMetaObject::invokeMethod(act(qPrintable(how)), "triggered"); // even while disabled
    // Exactly one dialog, with exactly the no-records text, is shown.
    QCOMPARE(m_data->dialogs.texts(), QStringList{kNoRecords});
    QVERIFY(m_editorCalls.isEmpty());
    QCOMPARE(m_navigator->refreshed, 0);
    // The Navigator is not asked for a record that is not there.
    QMetaObject::invokeMethod(act("AccNavegarSitio"), "triggered");
    QVERIFY(m_navigator->opened.isEmpty());
}

void TestRecordsModule::commandsCallTheEditor_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<int>("navigatorRefreshes");
    // View is the only command that does not refresh the navigator; every other row expects one
    // refresh.
    QTest::newRow("view") << "AccVer" << int(TFormEditarBdPpal::View) << false << 0;
    QTest::newRow("edit") << "AccEditar" << int(TFormEditarBdPpal::Edit) << false << 1;
    QTest::newRow("add") << "AccCrear" << int(TFormEditarBdPpal::Add) << false << 1;
    QTest::newRow("copy") << "AccCopiar" << int(TFormEditarBdPpal::Add) << true << 1;
    QTest::newRow("delete") << "AccEliminar" << int(TFormEditarBdPpal::Delete) << false << 1;
    QTest::newRow("Enter") << "Enter" << int(TFormEditarBdPpal::Edit) << false << 1;
    QTest::newRow("Insert") << "Insert" << int(TFormEditarBdPpal::Add) << false << 1;
    QTest::newRow("Delete") << "Delete" << int(TFormEditarBdPpal::Delete) << false << 1;
    // The digit at the end of the row name is the kRecordCommand parameter: 2 asks for a copy made
    // in Add mode, and 1 asks for an edit.
    QTest::newRow("shared copy") << "message 2" << int(TFormEditarBdPpal::Add) << true << 1;
    QTest::newRow("grid's edit request")
        << "message 1" << int(TFormEditarBdPpal::Edit) << false << 1;
}

void TestRecordsModule::commandsCallTheEditor() {
    QFETCH(QString, how);
    QFETCH(int, mode);
    QFETCH(bool, copy);
    QFETCH(int, navigatorRefreshes);
    TFormBdPpal& window = openWindow();
    QTreeView* tree = part<grids::GridTableView>("gvTable")->treeView();
    // This test presses Key_Enter, while emptyListWarns presses Key_Return; the grid must treat
    // both the same way.
    if (how == u"Enter")
        QTest::keyClick(tree, Qt::Key_Enter);
    else if (how == u"Insert")
        QTest::keyClick(tree, Qt::Key_Insert);
    else if (how == u"Delete")
        QTest::keyClick(tree, Qt::Key_Delete);
    else if (how.startsWith(u"message"))
        QVERIFY(sendWindowMessage(&window, msg::kRecordCommand, how.back().digitValue()));
    else
        act(qPrintable(how))->trigger();
    // Exactly one editor request, with the expected mode and copy flag.
    QCOMPARE(m_editorCalls, (QList<EditorCall>{{mode, copy}}));
    QCOMPARE(m_navigator->refreshed, navigatorRefreshes);
    QCOMPARE(m_data->dialogs.count(), 0);
}

void TestRecordsModule::navigatorCommands_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("minimise");
    QTest::newRow("go") << "AccNavegarSitio" << false;
    QTest::newRow("go and minimise") << "AccNavegarSitioMinimizar" << true;
}

void TestRecordsModule::navigatorCommands() {
    QFETCH(QString, action);
    QFETCH(bool, minimise);
    const qint64 id = insertRecord(QStringLiteral("Aardvark bank"));
    openWindow();
    // locate makes the inserted record current, so its Id is what the navigator receives.
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {id}));
    act(qPrintable(action))->trigger();
    QCOMPARE(m_navigator->opened, (QList<std::pair<qint64, bool>>{{id, minimise}}));
    // The kRefreshNavigator message must reach refreshIfVisible exactly once.
    QVERIFY(sendWindowMessage(m_window.get(), msg::kRefreshNavigator));
    QCOMPARE(m_navigator->refreshed, 1);
}

void TestRecordsModule::noneCollapsesAndAPageRestores() {
    TFormBdPpal& window = openWindow();
    // Events are processed so the layout settles before the pane height is set and read.
    QApplication::processEvents();
    window.setInfoPaneHeight(230);
    QApplication::processEvents();
    const int before = window.infoPaneHeight();
    QVERIFY(before > 0);
    // The None page collapses the pane to height 0 and hides PanelInfo.
    menuItem(InfoNone)->trigger();
    QCOMPARE(window.activeInfoPage(), int(InfoNone));
    QCOMPARE(window.infoPaneHeight(), 0);
    QVERIFY(part<QWidget>("PanelInfo")->isHidden());
    QVERIFY(menuItem(InfoNone)->isChecked());
    // Choosing a real page shows the pane again at the height it had before collapsing.
    menuItem(InfoNotes)->trigger();
    QApplication::processEvents();
    QCOMPARE(window.activeInfoPage(), int(InfoNotes));
    QVERIFY(!part<QWidget>("PanelInfo")->isHidden());
    QCOMPARE(window.infoPaneHeight(), before);
    QVERIFY(menuItem(InfoNotes)->isChecked());
    // The next page after the last is the first one.
    window.Seleccionar_Pagina_Info(InfoNone);
    // -1 asks for the page after the current one; from None it wraps to InfoAll.
    window.Seleccionar_Pagina_Info(-1);
    QCOMPARE(window.activeInfoPage(), int(InfoAll));
}

void TestRecordsModule::automaticPageChange_data() {
    QTest::addColumn<bool>("option");
    QTest::addColumn<int>("expected");
    QTest::newRow("on: to the image") << true << int(InfoImage);
    QTest::newRow("off: stays") << false << int(InfoNotes);
}

// From a record with notes to one without notes but with an image, on the notes page.
void TestRecordsModule::automaticPageChange() {
    QFETCH(bool, option);
    QFETCH(int, expected);
    optionsRecord().set(opt::fCambiarVentanaInfo, option);
    const qint64 withNotes = insertRecord(QStringLiteral("A with notes"), QStringLiteral("mNotas"),
                                          QStringLiteral("'n'"));
    const qint64 withImage = insertRecord(QStringLiteral("B with image"), QStringLiteral("Imagen"),
                                          QStringLiteral("X'FFD8FFE0'"));
    TFormBdPpal& window = openWindow();
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {withNotes}));
    window.Seleccionar_Pagina_Info(InfoNotes);
    QCOMPARE(part<QPlainTextEdit>("mNotas")->toPlainText(), QStringLiteral("n"));
    // When the option is on, moving to a record without notes but with an image switches to the
    // image page; when it is off, the notes page stays. The notes text empties in both cases.
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {withImage}));
    QCOMPARE(window.activeInfoPage(), expected);
    QCOMPARE(menuItem(expected)->isChecked(), true);
    QCOMPARE(part<QPlainTextEdit>("mNotas")->toPlainText(), QString());
    // The image tool tip is filled only when the image page is the one showing.
    QCOMPARE(part<QLabel>("Imagen")->toolTip(),
             expected == InfoImage ? QStringLiteral("Image (4 bytes)") : QString());
    auto* pages = part<QTabWidget>("pcInfo");
    // Tab icons mark which pages have content for the current record.
    QVERIFY(!pages->tabIcon(InfoImage).isNull());
    QVERIFY(pages->tabIcon(InfoNotes).isNull());
}

void TestRecordsModule::spreadsheetLoadsWhereTheUserStops() {
    const qint64 first = insertRecord(QStringLiteral("AA with sheet"));
    const qint64 second = insertRecord(QStringLiteral("AB without sheet"));
    engine::Query blob(module().DbBds);
    blob.setSql(QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, sNombre) "
                               "values (2, 1, %1, '')")
                    .arg(first));
    QVERIFY(blob.execSql().ok());
    // The option is switched off so the info page does not jump on its own when records change.
    optionsRecord().set(opt::fCambiarVentanaInfo, false);
    TFormBdPpal& window = openWindow();
    auto* timer = part<QTimer>("TimerAfterScroll");
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {second}));
    // Choosing the spreadsheet page starts TimerAfterScroll instead of loading at once, so the
    // text stays empty until the timer fires.
    window.Seleccionar_Pagina_Info(InfoSpreadsheet);
    QVERIFY(timer->isActive());
    QCOMPARE(window.spreadsheetText(), QString());
    // Moved on before the timer ended: it starts again for the new record.
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {first}));
    // The load uses the record current when the timer fires, which is the first record, not the
    // one current when the timer started.
    fire(timer);
    QCOMPARE(window.spreadsheetText(), QStringLiteral("This record has a spreadsheet."));
    QVERIFY(!part<QTabWidget>("pcInfo")->tabIcon(InfoSpreadsheet).isNull());
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {second}));
    fire(timer);
    QCOMPARE(window.spreadsheetText(), QStringLiteral("This record has no spreadsheet."));
    // Leaving the spreadsheet page stops the pending load.
    window.Seleccionar_Pagina_Info(InfoAll);
    QVERIFY(!timer->isActive());
}

void TestRecordsModule::stateComesBack_data() {
    QTest::addColumn<bool>("remember");
    QTest::newRow("remembered") << true;
    QTest::newRow("not remembered") << false;
}

void TestRecordsModule::stateComesBack() {
    QFETCH(bool, remember);
    insertRecord(QStringLiteral("Old bank"), QStringLiteral("FechaCreacion"),
                 QStringLiteral("'2015-06-01 10:00:00'"));
    optionsRecord().set(opt::fParamVentanas, remember);
    QString filterWhenClosed;
    qint64 groupKey = -1;
    {
        // The block sets a group, the 2015 year and a name filter, shows the filter bar and picks
        // the Sites page. It keeps the resulting filter for comparison after reopening.
        openWindow();
        act("AccVerBarraFiltros")->trigger();
        auto* groups = part<QComboBox>("luGrupo");
        groups->setCurrentIndex(1);
        Q_EMIT groups->activated(1);
        groupKey = groups->currentData().toLongLong();
        auto* years = part<QComboBox>("cbFiltroAnio");
        const int year2015 = years->findText(QStringLiteral("2015 "));
        years->setCurrentIndex(year2015);
        Q_EMIT years->activated(year2015);
        part<QLineEdit>("edFiltroCampo")->setText(QStringLiteral("mail"));
        fire(part<QTimer>("TimerFiltro"));
        m_window->Seleccionar_Pagina_Info(InfoSites);
        filterWhenClosed = module().sFiltroExterno;
        closeWindow();
    }
    // Both rows reach this check, so the state bytes are written on close whatever fParamVentanas
    // says; readRecordsWindowState parses them back.
    QCOMPARE(optionsRecord().bytes(opt::recordsModule)[0], std::uint8_t(255));
    QCOMPARE(readRecordsWindowState(optionsRecord().bytes(opt::recordsModule))->yearIndex, 115);
    // The record of that year has gone meanwhile: the kept filter still shows its year.
    QVERIFY(countWhere(QStringLiteral("sNombre = 'Old bank'")) == 1);
    {
        engine::Query drop(module().DbBds);
        drop.setSql(QStringLiteral("delete from BdPpal where sNombre = 'Old bank'"));
        QVERIFY(drop.execSql().ok());
    }
    // Clearing the module's filter makes the reopened window rebuild it from the saved state.
    module().sFiltroExterno.clear();
    TFormBdPpal& window = openWindow();
    // Without fParamVentanas, the saved state is ignored and every default comes back.
    if (!remember) {
        QCOMPARE(part<QComboBox>("luGrupo")->currentIndex(), -1);
        QCOMPARE(part<QLineEdit>("edFiltroCampo")->text(), QString());
        QCOMPARE(window.activeInfoPage(), int(InfoAll));
        QVERIFY(part<QToolBar>("dxBarFiltros")->isHidden());
        QCOMPARE(module().sFiltroExterno, QString());
        return;
    }
    QCOMPARE(part<QComboBox>("luGrupo")->currentData().toLongLong(), groupKey);
    QCOMPARE(part<QComboBox>("cbFiltroAnio")->currentText(), QStringLiteral("2015 "));
    QCOMPARE(part<QLineEdit>("edFiltroCampo")->text(), QStringLiteral("mail"));
    for (const char* button : {"BtnSupFiltroGrupo", "BtnSupFiltroAnio", "BtnSupFiltroCampo"})
        QVERIFY(part<QToolButton>(button)->isEnabled());
    QCOMPARE(window.activeInfoPage(), int(InfoSites));
    QVERIFY(!part<QToolBar>("dxBarFiltros")->isHidden());
    QCOMPARE(module().sFiltroExterno, filterWhenClosed);
    // The restored name filter is applied at once, leaving no pending timer.
    QVERIFY(!part<QTimer>("TimerFiltro")->isActive());
}

void TestRecordsModule::copyingTheSitesIsGuarded_data() {
    QTest::addColumn<bool>("accepted");
    QTest::newRow("access given") << true;
    QTest::newRow("access refused") << false;
}

// The site list copied from the record details is a secret: it passes the confidential-field
// check and reaches the clipboard marked as one.
void TestRecordsModule::copyingTheSitesIsGuarded() {
    QFETCH(bool, accepted);
    // The confidential-field warning is turned on so that copying the sites must pass through it.
    optionsRecord().set(opt::fAvisoCamposSinClave, true);
    m_warning->answer.accepted = accepted;
    test::FakeClipboard clipboard;
    // Builds one site of five values, each ending in char(13), the same \r layout the editor
    // stores.
    const qint64 id = insertRecord(QStringLiteral("Aardvark"), QStringLiteral("mPasswords"),
                                   QStringLiteral("'Mail' || char(13) || 'https://m.example' || "
                                                  "char(13) || 'ana' || char(13) || 'pw1' || "
                                                  "char(13) || 'pw2' || char(13)"));
    TFormBdPpal& window = openWindow();
    QVERIFY(module().QryPpal.locate(QStringLiteral("Id"), {id}));
    window.Seleccionar_Pagina_Info(InfoAll);
    auto* inspector = part<QTreeWidget>("cxVerticalGrid");
    // The third child of the first top-level item is the sites row; its UserRole data names the
    // field.
    QTreeWidgetItem* sites = inspector->topLevelItem(0)->child(2);
    QCOMPARE(sites->data(0, Qt::UserRole).toString(), QStringLiteral("mPasswords"));
    // The detail row shows the address but not the passwords.
    QVERIFY(!sites->text(1).contains(QStringLiteral("pw1")));
    QVERIFY(sites->text(1).contains(QStringLiteral("https://m.example")));
    inspector->setCurrentItem(sites);
    part<QAction>("AccCopiarValorInfo")->trigger();
    // The warning is shown exactly once, whether or not access is then given.
    QCOMPARE(m_warning->shown.size(), 1);
    if (!accepted) {
        QCOMPARE(clipboard.current, QString());
        return;
    }
    // The stored \r separators become tabs and the trailing one is dropped: "Mail\r…\rpw2\r"
    // becomes "Mail\t…\tpw2".
    QCOMPARE(clipboard.current, QStringLiteral("Mail\thttps://m.example\tana\tpw1\tpw2"));
    QVERIFY(clipboard.secret);
    // A plain value is no secret.
    inspector->setCurrentItem(inspector->topLevelItem(0)->child(0));
    part<QAction>("AccCopiarValorInfo")->trigger();
    QCOMPARE(clipboard.current, QStringLiteral("Aardvark"));
    QVERIFY(!clipboard.secret);
}

QTEST_MAIN(TestRecordsModule)
#include "tst_records_module.moc"
