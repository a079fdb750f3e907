/*
 * Checks how ConfigStore and the open and close entry points keep grid, toolbar and vertical-grid
 * layouts in the BdConfig table. They save "Defecto" and "Ultima" rows per component, apply them
 * on opening, fall back on damage, and support named rows. Each slot gets a fresh data folder from
 * init with BdConfig emptied. A FakeControl stands in for the control and logs every callback the
 * store makes. Results are read back with plain SQL through rows(), ordered by user and Id, and
 * messages are counted through the fixture's dialogs.
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "engine/table.h"
#include "fake_layout_control.h"
#include "grids/config_naming.h"
#include "grids/config_store.h"
#include "grids/grid_services_state.h"
#include "grids/layout_text.h"
#include "options/options_store.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using namespace tovik;
using namespace tovik::grids;
using test::designLayout;
using test::FakeControl;

namespace {

// Two parts: a table view with the given column count and a chart with two items.
FakeControl gridWithChart(int columns = 3) {
    FakeControl grid;
    grid.views = {{designLayout(QStringLiteral("TableView"), columns), false},
                  {designLayout(QStringLiteral("ChartView"), 2, ViewKind::Chart), true}};
    return grid;
}

// Fields follow the column order of the select in rows(); layout is the bConfig bytes read as
// UTF-8.
struct Row {
    qint64 id = 0;
    int user = 0;
    QString form;
    QString component;
    bool userNamed = false;
    bool provisional = false;
    QString name;
    int count = 0;
    QString notes;
    QString layout;
};

} // namespace

class TestConfigStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // BdConfig is emptied before the store is built, so every slot starts with no rows.
    void init() {
        m_data = std::make_unique<test::DataFolderFixture>();
        QVERIFY(m_data->openModule());
        m_module = m_data->module();
        QVERIFY(exec(QStringLiteral("delete from BdConfig")));
        m_store = std::make_unique<ConfigStore>(m_module->DbBds);
    }
    // The store is released before the folder fixture, since it was built on that fixture's
    // database.
    void cleanup() {
        m_store.reset();
        m_data.reset();
    }

    // First opening with no stored rows: one "Defecto" row per part, nothing applied, the marked
    // part activated and each part refreshed once. The chart's row stores a count of 0 although
    // its layout has two columns.
    void firstOpenAddsTheDefaults() {
        FakeControl grid = gridWithChart();
        Config_Grid_Al_Abrir(*m_store, grid, true, false, 0);
        const QList<Row> stored = rows();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).name, kConfigDefault);
        QCOMPARE(stored.at(0).component, QStringLiteral("TableView"));
        QCOMPARE(stored.at(0).count, 3);
        QCOMPARE(stored.at(0).form, QStringLiteral("FormX"));
        QVERIFY(!stored.at(0).userNamed);
        QCOMPARE(stored.at(0).layout, *grid.layoutText(0));
        QCOMPARE(stored.at(1).component, QStringLiteral("ChartView"));
        QCOMPARE(stored.at(1).count, 0);
        // No "Ultima" yet: the design layout stays.
        QVERIFY(grid.applied().isEmpty());
        QVERIFY(grid.events.contains(QStringLiteral("marked")));
        QCOMPARE(grid.events.filter(QStringLiteral("refresh ")).size(), 2);
        QCOMPARE(m_data->dialogs.count(), 0);
    }

    // Closing adds an "Ultima" row per part (2 defaults + 2 last = 4), and the next opening
    // applies it. A reopening reuses the rows and adds none.
    void closingStoresTheLastLayoutAndOpeningAppliesIt() {
        FakeControl grid = gridWithChart();
        Config_Grid_Al_Abrir(*m_store, grid, true, false, 0);
        grid.views[0].layout.columns[0].width = 333;
        Config_Al_Cerrar(*m_store, grid, 0);
        QList<Row> stored = rows();
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored.at(2).name, kConfigLast);
        QCOMPARE(stored.at(2).count, 3);
        QCOMPARE(stored.at(3).count, 0);

        FakeControl reopened = gridWithChart();
        Config_Grid_Al_Abrir(*m_store, reopened, true, false, 0);
        QCOMPARE(reopened.width(0), 333);
        // Both parts are applied: the view's "Ultima" because its count of 3 still matches, and
        // the chart's with no count check.
        QCOMPARE(reopened.applied(), (QStringList{QStringLiteral("apply TableView"),
                                                  QStringLiteral("apply ChartView")}));
        // Multi-selection and data source are put aside around the view's restore only; the
        // services are paused while layouts are applied.
        QCOMPARE(reopened.events.mid(0, 3),
                 (QStringList{QStringLiteral("begin TableView"), QStringLiteral("apply TableView"),
                              QStringLiteral("end TableView")}));
        // Every apply ran with the services paused, and they are active again once the opening
        // ends.
        QVERIFY(!reopened.servicesActiveWhileApplying.contains(true));
        QVERIFY(gridServices().active);
        QCOMPARE(rows().size(), 4);
    }

    // A stored "Ultima" whose column count differs from the control's is ignored. "Defecto" is
    // captured from the control again and applied instead.
    void changedColumnCountAppliesTheNewDefault() {
        FakeControl grid = gridWithChart(3);
        Config_Grid_Al_Abrir(*m_store, grid, true, false, 0);
        grid.views[0].layout.columns[0].width = 333;
        grid.views[1].layout.columns[0].width = 444;
        Config_Al_Cerrar(*m_store, grid, 0);

        // The program gains a column: "Defecto" is captured again and applied instead.
        FakeControl wider = gridWithChart(4);
        // Set in the design, so it must survive applying the new default.
        wider.views[0].layout.columns[3].width = 55;
        Config_Grid_Al_Abrir(*m_store, wider, true, false, 0);
        const Row defaults = row(QStringLiteral("TableView"), kConfigDefault);
        QCOMPARE(defaults.count, 4);
        QCOMPARE(wider.views[0].layout.columns.size(), 4);
        // 100 is the design width of column 0, not the 333 saved in "Ultima" under the old count.
        QCOMPARE(wider.width(0), 100);
        QCOMPARE(wider.width(0, 3), 55);
        // A chart's "Ultima" is applied without a count check.
        QCOMPARE(wider.width(1), 444);

        Config_Al_Cerrar(*m_store, wider, 0);
        QCOMPARE(row(QStringLiteral("TableView"), kConfigLast).count, 4);

        // The program loses a column: "Ultima" is stored with the count it has now, so that it
        // still matches at the next opening.
        FakeControl narrower = gridWithChart(2);
        Config_Grid_Al_Abrir(*m_store, narrower, true, false, 0);
        narrower.views[0].layout.columns[1].width = 222;
        Config_Al_Cerrar(*m_store, narrower, 0);
        // The count saved at closing is the control's own, 2, so the next opening with two columns
        // applies this "Ultima".
        QCOMPARE(row(QStringLiteral("TableView"), kConfigLast).count, 2);
        FakeControl again = gridWithChart(2);
        Config_Grid_Al_Abrir(*m_store, again, true, false, 0);
        QCOMPARE(again.width(0, 1), 222);
        QCOMPARE(m_data->dialogs.count(), 0);
    }

    // Third argument false: the first part is activated instead of the marked one. A second
    // opening with the same arguments keeps the stored defaults; only a true fourth argument
    // overwrites them.
    void forceOverwritesTheDefaults() {
        FakeControl grid = gridWithChart();
        Config_Grid_Al_Abrir(*m_store, grid, false, false, 0);
        QVERIFY(grid.events.contains(QStringLiteral("first")));
        FakeControl redesigned = gridWithChart();
        redesigned.views[0].layout.columns[0].caption = QStringLiteral("New caption");
        redesigned.views[1].layout.columns[0].caption = QStringLiteral("New chart");
        Config_Grid_Al_Abrir(*m_store, redesigned, false, false, 0);
        QVERIFY(!row(QStringLiteral("TableView"), kConfigDefault).layout.contains("New caption"));
        Config_Grid_Al_Abrir(*m_store, redesigned, false, true, 0);
        QVERIFY(row(QStringLiteral("TableView"), kConfigDefault).layout.contains("New caption"));
        QVERIFY(row(QStringLiteral("ChartView"), kConfigDefault).layout.contains("New chart"));
        // Still two rows: forcing rewrites the defaults in place instead of adding rows.
        QCOMPARE(rows().size(), 2);
    }

    void damagedLastLayoutFallsBackToTheDefault() {
        FakeControl grid = gridWithChart();
        Config_Grid_Al_Abrir(*m_store, grid, true, false, 0);
        grid.views[0].layout.columns[0].width = 333;
        Config_Al_Cerrar(*m_store, grid, 0);
        // Replaces the view's "Ultima" bytes with text that does not parse as a layout; the
        // chart's row is untouched.
        QVERIFY(exec(QStringLiteral("update BdConfig set bConfig = X'5B4E6F7420612068656164'"
                                    " where sNombre = 'Ultima' and sComponente = 'TableView'")));

        FakeControl reopened = gridWithChart();
        // Width 1 in the design makes it visible that the stored default, with width 100, was
        // applied.
        reopened.views[0].layout.columns[0].width = 1;
        Config_Grid_Al_Abrir(*m_store, reopened, true, false, 0);
        QCOMPARE(reopened.width(0), 100);
        QCOMPARE(m_data->dialogs.count(), 1);
        QVERIFY(m_data->dialogs.last().text.contains(
            restoreLastFailedText(QStringLiteral("Title of TableView"))));
        QVERIFY(m_data->dialogs.last().text.contains(QStringLiteral("damaged")));
        // The restore is still closed for the view after the failure.
        QVERIFY(reopened.events.contains(QStringLiteral("end TableView")));
    }

    // Restoring the default applies it and refreshes, with services paused during the apply. Given
    // a query, the store rebuilds it once through Callback_Construir_Query of the installed
    // services.
    void restoreDefaultFromTheMenu() {
        FakeControl grid = gridWithChart();
        Config_Grid_Al_Abrir(*m_store, grid, true, false, 0);
        grid.views[0].layout.columns[0].width = 9;
        int rebuilt = 0;
        GridServices services;
        services.Callback_Construir_Query = [&](engine::DataSet&) -> Result<void> {
            ++rebuilt;
            return {};
        };
        // Installs these services for the rest of the slot.
        const ScopedService<GridServices> scope(services);
        grid.events.clear();
        restoreDefaultConfig(*m_store, grid, 0, &m_module->QryPpal);
        QCOMPARE(grid.width(0), 100);
        QCOMPARE(grid.events, (QStringList{QStringLiteral("apply TableView"),
                                           QStringLiteral("refresh TableView")}));
        QCOMPARE(grid.servicesActiveWhileApplying, QList<bool>{false});
        QCOMPARE(rebuilt, 1);
        QVERIFY(services.active);

        // A damaged default is reported with its own message.
        QVERIFY(exec(QStringLiteral("update BdConfig set bConfig = X'00'")));
        restoreDefaultConfig(*m_store, grid, 0);
        QCOMPARE(m_data->dialogs.count(), 1);
        QVERIFY(m_data->dialogs.last().text.contains(
            restoreDefaultFailedText(QStringLiteral("Title of TableView"))));
    }

    // With every layout read failing, opening and closing each show one message, carrying the
    // control's error text, and store nothing. The cursor ends at its default shape.
    void entryPointsReportAndCarryOn() {
        FakeControl grid = gridWithChart();
        grid.failLayoutText = true;
        Config_Grid_Al_Abrir(*m_store, grid, true, false, 0);
        Config_Al_Cerrar(*m_store, grid, 0);
        QCOMPARE(rows().size(), 0);
        QCOMPARE(m_data->dialogs.count(), 2);
        QVERIFY(m_data->dialogs.last().text.contains(QStringLiteral("No layout.")));
        QCOMPARE(m_data->cursor.shape, CursorShape::Default);
    }

    // A read-only BdConfig file: opening, closing and emptying all report success, write nothing
    // and show no message.
    void readOnlyTableIsLeftAlone() {
        FakeControl grid = gridWithChart();
        const QString path = QDir(m_data->folder()).filePath(QStringLiteral("BdConfig.dat"));
        const QFile::Permissions before = QFile::permissions(path);
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        QVERIFY(m_store->isReadOnly());
        Config_Grid_Al_Abrir(*m_store, grid, true, false, 0);
        Config_Al_Cerrar(*m_store, grid, 0);
        QVERIFY(m_store->Vaciar_BdConfig_NoUsuario(0).ok());
        // Permissions go back before rows() reads the table.
        QVERIFY(QFile::setPermissions(path, before));
        QCOMPARE(rows().size(), 0);
        QCOMPARE(m_data->dialogs.count(), 0);
    }

    // Toolbars with no stored rows only update their captions. Closing saves "Ultima" with the
    // count the bars have at that moment.
    void toolbars() {
        FakeControl bars;
        bars.controlKind = StoredLayoutControl::Kind::Toolbars;
        bars.views = {{designLayout(QStringLiteral("dxBarManager"), 2), false}};
        Config_Barras_Al_Abrir(*m_store, bars, true, true, 0);
        QCOMPARE(bars.events, QStringList{QStringLiteral("captions")});
        bars.views[0].layout.columns[0].width = 77;
        // A copy of the second item renamed Col9 brings the count to 3.
        bars.views[0].layout.columns.append(bars.views[0].layout.columns[1]);
        bars.views[0].layout.columns[2].name = QStringLiteral("Col9");
        Config_Barras_Al_Cerrar(*m_store, bars, 0);
        QCOMPARE(row(QStringLiteral("dxBarManager"), kConfigLast).count, 3);

        // Toolbars apply "Ultima" whatever its count; "Defecto" is rewritten on every showing.
        FakeControl design;
        design.controlKind = StoredLayoutControl::Kind::Toolbars;
        design.views = {{designLayout(QStringLiteral("dxBarManager"), 2), false}};
        design.views[0].layout.columns[0].caption = QStringLiteral("Second design");
        // "Ultima" is applied although its count of 3 differs from the design's 2, and "Defecto"
        // is captured again from this design.
        Config_Barras_Al_Abrir(*m_store, design, true, true, 0);
        QCOMPARE(design.width(0), 77);
        QCOMPARE(design.events,
                 (QStringList{QStringLiteral("apply dxBarManager"), QStringLiteral("captions")}));
        QVERIFY(
            row(QStringLiteral("dxBarManager"), kConfigDefault).layout.contains("Second design"));

        // A damaged "Ultima": the toolbar message, and the default applied.
        QVERIFY(
            exec(QStringLiteral("update BdConfig set bConfig = X'41' where sNombre = 'Ultima'")));
        FakeControl third;
        third.controlKind = StoredLayoutControl::Kind::Toolbars;
        third.views = {{designLayout(QStringLiteral("dxBarManager"), 2), false}};
        Config_Barras_Al_Abrir(*m_store, third, true, true, 0);
        QCOMPARE(third.width(0), 100);
        QVERIFY(m_data->dialogs.last().text.contains(restoreToolbarsFailedText()));
        // Two rows: each showing rewrote "Defecto" and each closing rewrote "Ultima" rather than
        // adding rows.
        QCOMPARE(rows().size(), 2);
    }

    // A vertical grid restores its saved column widths like a grid, but only the apply is logged
    // around the restore.
    void verticalGrid() {
        FakeControl card;
        card.controlKind = StoredLayoutControl::Kind::VerticalGrid;
        card.views = {{designLayout(QStringLiteral("cxDBVerticalGrid"), 5), false}};
        Config_VerticalGrid_Al_Abrir(*m_store, card, true, false, 0);
        card.views[0].layout.columns[4].width = 44;
        Config_Al_Cerrar(*m_store, card, 0);
        // A copy keeps the views; the width is reset and the log cleared so the reopening's own
        // effect shows.
        FakeControl reopened = card;
        reopened.views[0].layout.columns[4].width = 100;
        reopened.events.clear();
        Config_VerticalGrid_Al_Abrir(*m_store, reopened, true, false, 0);
        QCOMPARE(reopened.width(0, 4), 44);
        // No multi-selection or data source to put aside for a vertical grid.
        QCOMPARE(reopened.events, QStringList{QStringLiteral("apply cxDBVerticalGrid")});
    }

    // Each expected entry is "user name" in rows() order. User 0 empties the unnamed rows of every
    // user; user 2 empties only that user's unnamed rows and leaves user 1's.
    void emptyingKeepsNamedRows_data() {
        QTest::addColumn<int>("user");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("every user")
            << 0 << QStringList{QStringLiteral("1 Mine"), QStringLiteral("2 Mine")};
        QTest::newRow("one user") << 2
                                  << QStringList{
                                         QStringLiteral("1 Defecto"), QStringLiteral("1 Ultima"),
                                         QStringLiteral("1 Mine"), QStringLiteral("2 Mine")};
    }
    void emptyingKeepsNamedRows() {
        QFETCH(int, user);
        QFETCH(QStringList, left);
        // For users 1 and 2: a default, a last, and a row named by the user (fUsuario 1) that
        // emptying must keep.
        for (int u : {1, 2}) {
            FakeControl grid;
            grid.views = {{designLayout(QStringLiteral("TableView"), 2), false}};
            QVERIFY(m_store->Grabar_Config_Defecto(grid, false, u).ok());
            QVERIFY(m_store->Grabar_Config_Ultima(grid, u).ok());
            QVERIFY(exec(QStringLiteral("insert into BdConfig (pUsuario, sForm, sComponente, "
                                        "fUsuario, fBorrar, sNombre) values (%1, 'FormX', "
                                        "'TableView', 1, 0, 'Mine')")
                             .arg(u)));
        }
        QVERIFY(m_store->Vaciar_BdConfig_NoUsuario(user).ok());
        QStringList names;
        for (const Row& r : rows())
            names.append(QStringLiteral("%1 %2").arg(r.user).arg(r.name));
        QCOMPARE(names, left);
    }

    // ConfigNaming adds provisional rows (fBorrar) while names are typed. It asks before reusing
    // an existing name and removes every provisional row when it goes out of scope. The confirmed
    // row then takes the layout through storeNamedConfig.
    void namingLeavesNoProvisionalRows() {
        FakeControl grid = gridWithChart();
        grid.views[0].layout.columns[0].width = 321;
        QVERIFY(exec(QStringLiteral("insert into BdConfig (pUsuario, sForm, sComponente, fUsuario, "
                                    "fBorrar, sNombre, mNotas) values (0, 'FormX', 'TableView', 1, "
                                    "0, 'Existing', 'old notes')")));
        engine::Table table(m_module->DbBds, QStringLiteral("BdConfig"));
        QVERIFY(table.open());
        qint64 chosen = 0;
        {
            ConfigNaming naming(table, QStringLiteral("FormX"), 0, QStringLiteral("TableView"));
            QVERIFY(naming.begin().ok());
            // begin leaves the table inserting a new record and lists only the existing names for
            // this form, user and component.
            QCOMPARE(table.state(), engine::DataSetState::Insert);
            QCOMPARE(naming.names(), QStringList{QStringLiteral("Existing")});
            QVERIFY(naming.typeName(QStringLiteral("First"), QStringLiteral("n1")).ok());
            QVERIFY(naming.typeName(QStringLiteral("Second"), QStringLiteral("n2")).ok());
            // The second name edits the record the first one created, yet two provisional rows are
            // counted.
            QCOMPARE(table.state(), engine::DataSetState::Edit);
            QCOMPARE(table.value(u"sNombre").toString(), QStringLiteral("Second"));
            QCOMPARE(countWhere(QStringLiteral("fBorrar")), 2);

            // Choosing the existing name asks before overwriting; "No" goes on naming.
            m_data->dialogs.answer(false);
            Result<bool> declined =
                naming.confirm(QStringLiteral("existing"), QStringLiteral("new"));
            QVERIFY(declined.ok());
            QVERIFY(!*declined);
            QCOMPARE(m_data->dialogs.last().text,
                     QStringLiteral("The table configuration is going to be saved in the "
                                    "following record:\r\r\"existing\"\r\rDo you want to "
                                    "overwrite it?"));
            m_data->dialogs.answer(true);
            Result<bool> confirmed =
                naming.confirm(QStringLiteral("existing"), QStringLiteral("new notes"));
            QVERIFY2(confirmed.ok(), qPrintable(confirmed.message()));
            QVERIFY(*confirmed);
            // Confirming the existing name picks its row, whose id is kept for storing after the
            // naming ends.
            chosen = naming.rowId();
        }
        // Leaving the scope removed both provisional rows.
        QCOMPARE(countWhere(QStringLiteral("fBorrar")), 0);
        QVERIFY(m_store->storeNamedConfig(grid, chosen, 0).ok());
        const QList<Row> stored = rows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().id, chosen);
        // The stored name takes the case typed at confirmation, and the notes are replaced.
        QCOMPARE(stored.first().name, QStringLiteral("existing"));
        QCOMPARE(stored.first().notes, QStringLiteral("new notes"));
        QCOMPARE(stored.first().layout, *grid.layoutText(0));
    }

    void namingANewConfiguration() {
        engine::Table table(m_module->DbBds, QStringLiteral("BdConfig"));
        QVERIFY(table.open());
        {
            // A form name with a quote, which must reach BdConfig unchanged.
            ConfigNaming naming(table, QStringLiteral("Form'X"), 0, QStringLiteral("TableView"));
            QVERIFY(naming.begin().ok());
            QVERIFY(naming.typeName(QStringLiteral("Draft"), QString()).ok());
            QVERIFY(naming.typeName(QStringLiteral("Kept"), QString()).ok());
            // Back to a name typed before: its provisional row becomes the saved one.
            Result<bool> saved = naming.confirm(QStringLiteral("Draft"), QStringLiteral("notes"));
            QVERIFY2(saved.ok(), qPrintable(saved.message()));
            QVERIFY(*saved);
            QCOMPARE(table.value(u"sNombre").toString(), QStringLiteral("Draft"));
        }
        const QList<Row> stored = rows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().name, QStringLiteral("Draft"));
        QCOMPARE(stored.first().form, QStringLiteral("Form'X"));
        QVERIFY(stored.first().userNamed);
        QVERIFY(!stored.first().provisional);

        // A naming that ends unconfirmed leaves nothing behind.
        {
            ConfigNaming naming(table, QStringLiteral("Form'X"), 0, QStringLiteral("TableView"));
            QVERIFY(naming.begin().ok());
            QVERIFY(naming.typeName(QStringLiteral("Abandoned"), QString()).ok());
        }
        QCOMPARE(rows().size(), 1);
        // The caption depends on the mode and on whether a copy is made.
        QCOMPARE(configEditorCaption(ConfigEditMode::Add, false),
                 QStringLiteral("Add table configuration"));
        QCOMPARE(configEditorCaption(ConfigEditMode::Add, true),
                 QStringLiteral("Copy table configuration"));
        QCOMPARE(configEditorCaption(ConfigEditMode::Edit, false),
                 QStringLiteral("Edit table configuration"));
    }

    void renamingAndDeleting() {
        QVERIFY(
            exec(QStringLiteral("insert into BdConfig (pUsuario, sForm, sComponente, fUsuario, "
                                "fBorrar, sNombre) values (0, 'FormX', 'TableView', 1, 0, 'A')")));
        engine::Table table(m_module->DbBds, QStringLiteral("BdConfig"));
        QVERIFY(table.open());
        // A name of blanks only is refused.
        QVERIFY(!renameConfig(table, QStringLiteral("  "), QString()).ok());
        QVERIFY(renameConfig(table, QStringLiteral("B"), QStringLiteral("notes")).ok());
        QCOMPARE(rows().first().name, QStringLiteral("B"));

        // With delete confirmation on, "No" keeps the row and returns false; "Yes" deletes it.
        optionsRecord().set(opt::fConfirmarBorrar, true);
        m_data->dialogs.answer(false);
        QCOMPARE(*deleteConfig(table), false);
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("Do you want to DELETE this record?\r\r\"B\""));
        m_data->dialogs.answer(true);
        QCOMPARE(*deleteConfig(table), true);
        QCOMPARE(rows().size(), 0);
    }

    // A named row that fails to parse: applyNamedConfig still returns success, applies the default
    // (width 100), uses the given title in its message and resumes the services.
    void namedConfigurationFallsBackToTheDefault() {
        FakeControl grid = gridWithChart();
        Config_Grid_Al_Abrir(*m_store, grid, true, false, 0);
        QVERIFY(exec(QStringLiteral("insert into BdConfig (pUsuario, sForm, sComponente, fUsuario, "
                                    "fBorrar, sNombre, bConfig) values (0, 'FormX', 'TableView', "
                                    "1, 0, 'Broken', X'5B5D')")));
        const qint64 broken = row(QStringLiteral("TableView"), QStringLiteral("Broken")).id;
        grid.views[0].layout.columns[0].width = 5;
        QVERIFY(
            m_store->applyNamedConfig(grid, broken, 0, QStringLiteral("Table configurations: T"))
                .ok());
        QCOMPARE(grid.width(0), 100);
        QVERIFY(m_data->dialogs.last().text.contains(
            restoreLastFailedText(QStringLiteral("Table configurations: T"))));
        QVERIFY(gridServices().active);
    }

    // The store is given the table of an open window, filtered on fUsuario and positioned on "A".
    // After opening and closing, the table must be open with the same filter, record count and
    // current record. Five rows: the named one plus two defaults and two last.
    void windowTableKeepsItsState() {
        FakeControl grid = gridWithChart();
        QVERIFY(
            exec(QStringLiteral("insert into BdConfig (pUsuario, sForm, sComponente, fUsuario, "
                                "fBorrar, sNombre) values (0, 'FormX', 'TableView', 1, 0, 'A')")));
        engine::Table window(m_module->DbBds, QStringLiteral("BdConfig"));
        window.setFilter(QStringLiteral("fUsuario"));
        window.setFiltered(true);
        QVERIFY(window.open());
        QCOMPARE(window.recordCount(), 1);
        m_store->setWindowTable(&window);
        Config_Grid_Al_Abrir(*m_store, grid, true, false, 0);
        Config_Al_Cerrar(*m_store, grid, 0);
        QVERIFY(window.isOpen());
        QVERIFY(window.filtered());
        QCOMPARE(window.filter(), QStringLiteral("fUsuario"));
        QCOMPARE(window.recordCount(), 1);
        QCOMPARE(window.value(u"sNombre").toString(), QStringLiteral("A"));
        QCOMPARE(rows().size(), 5);
    }

private:
    std::unique_ptr<test::DataFolderFixture> m_data;
    TFormModuloDatos* m_module = nullptr;
    std::unique_ptr<ConfigStore> m_store;

    // Runs a statement on the module database, logging the failure message and returning false on
    // failure.
    bool exec(const QString& sql) {
        engine::Query query(m_module->DbBds);
        query.setSql(sql);
        const Result<int> done = query.execSql();
        if (!done)
            qWarning() << done.message();
        return done.ok();
    }

    // Reads every BdConfig row, ordered by user then Id. If the query cannot open, the list is
    // empty.
    QList<Row> rows() {
        engine::Query query(m_module->DbBds);
        query.setSql(QStringLiteral("select Id, pUsuario, sForm, sComponente, fUsuario, fBorrar, "
                                    "sNombre, NumCampos, mNotas, bConfig from BdConfig order by "
                                    "pUsuario, Id"));
        QList<Row> result;
        if (!query.open())
            return result;
        for (int r = 0; r < query.recordCount(); ++r) {
            const auto at = [&](int column) { return query.valueAt(r, column); };
            result.append(Row{at(0).toLongLong(), at(1).toInt(), at(2).toString(), at(3).toString(),
                              at(4).toBool(), at(5).toBool(), at(6).toString(), at(7).toInt(),
                              at(8).toString(), QString::fromUtf8(at(9).toByteArray())});
        }
        return result;
    }

    // First match in rows() order, or a Row with id 0 and empty name when none matches.
    Row row(const QString& component, const QString& name) {
        for (const Row& r : rows())
            if (r.component == component && r.name == name)
                return r;
        return {};
    }

    // Returns -1 when the query cannot open, so a failure is not mistaken for a count of 0.
    int countWhere(const QString& condition) {
        engine::Query query(m_module->DbBds);
        query.setSql(QStringLiteral("select count(*) from BdConfig where ") + condition);
        return query.open() ? query.valueAt(0, 0).toInt() : -1;
    }
};

QTEST_GUILESS_MAIN(TestConfigStore)
#include "tst_config_store.moc"
