/*
 * Tests the grid SQL helpers against a real database opened by a data-folder fixture. Each test
 * function starts from a BdPpal emptied and refilled with seven rows whose names hold SQL wildcard
 * characters, a quote, a backslash and a line break, and whose notes and dates mix values, NULLs
 * and an empty text. Where_Vista turns a view's conditions into a WHERE clause, which namesWhere
 * runs to see which records it selects. Contar_Registros_Vista, Callback_Lista_Valores and
 * Callback_Sumarios are checked for counts, value lists and footer summaries, and each is expected
 * to leave the shared auxiliary query closed. The GridServices made in init is put in scope for
 * the whole test and torn down in cleanup, while the last two tests scope their own to check the
 * hooks Iniciar_UtilDevExpress installs and how GridServicesPause nests.
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "engine/table.h"
#include "grid_sql_fixture.h"
#include "grids/grid_services_state.h"
#include "grids/grid_sql.h"
#include "test_support.h"

#include <QTest>
#include <memory>

using namespace tovik;
using namespace tovik::grids;
using engine::FieldType;
using test::column;
using test::mainFields;
using test::viewWith;

// Lets FilterOperator be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(tovik::grids::FilterOperator)

namespace {

// The names of the records of BdPpal that a condition selects, in Id order.
QStringList namesWhere(engine::Database& database, const QString& condition) {
    // A throwaway query over the same database; the three SQL lines are select, the caller's
    // condition, and the ordering that fixes the expected lists to insert order.
    engine::Query query(database);
    query.setSql(QStringList{QStringLiteral("select sNombre from BdPpal"),
                             QStringLiteral("where ") + condition, QStringLiteral("order by Id")});
    // A statement the engine refuses yields a one-item list carrying its message, so the QCOMPARE
    // fails and shows why instead of comparing against an empty list.
    if (auto opened = query.open(); !opened)
        return {QStringLiteral("failed: ") + opened.message()};
    QStringList names;
    for (int row = 0; row < query.recordCount(); ++row)
        names.append(query.valueAt(row, 0).toString());
    return names;
}

} // namespace

class TestGridSqlRuns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- on a real table --------------------------------------------------------------------

    void init() {
        // A fresh data folder and module for each test function, so no test sees another's rows or
        // filters.
        m_data = std::make_unique<test::DataFolderFixture>();
        QVERIFY(m_data->openModule());
        m_module = m_data->module();
        m_services = std::make_unique<GridServices>();
        // The summaries and counts use this auxiliary query; several tests check that it is closed
        // again afterwards.
        m_services->auxQuery = &m_module->QryAux;
        m_scope = std::make_unique<ScopedService<GridServices>>(*m_services);
        // Emptying the table first makes these seven rows the only data, so every expected list
        // below can be worked out from them.
        QVERIFY(exec(QStringLiteral("delete from BdPpal")));
        // Columns are name, group, notes and modification time. Groups: 1 twice, 2 twice, 3 three
        // times. Notes: n1, NULL, empty, n4, n1, NULL, n5. Two rows fall on March 5 (10:00 and
        // midnight), one on March 6, four have no date. The last name is joined with char(13) and
        // char(10), so it holds a CR LF.
        const QStringList rows = {
            QStringLiteral("('50% off', 1, 'n1', '2024-03-05 10:00:00')"),
            QStringLiteral("('500 off', 1, NULL, '2024-03-05 00:00:00')"),
            QStringLiteral("('a_b', 2, '', '2024-03-06 10:00:00')"),
            QStringLiteral("('axb', 2, 'n4', NULL)"),
            QStringLiteral("('back\\slash', 3, 'n1', NULL)"),
            QStringLiteral("('O''Brien', 3, NULL, NULL)"),
            QStringLiteral("('two' || char(13) || char(10) || 'lines', 3, 'n5', NULL)"),
        };
        for (const QString& row : rows)
            QVERIFY(exec(QStringLiteral("insert into BdPpal (sNombre, pGrupo, mNotas, "
                                        "FechaModif) values ") +
                         row));
    }
    // Released in the reverse order of init: the scope refers to m_services, and the services
    // point at the module's QryAux, which m_data holds.
    void cleanup() {
        m_scope.reset();
        m_services.reset();
        m_data.reset();
    }

    // Each row pairs a name condition that would match more rows if its characters were taken as
    // LIKE wildcards or escapes. "0%" must not also match "500 off", and "_" must not also match
    // "axb". Dates and date-times instead go against FechaModif.
    void filtersMatchLiterallyOnTheEngine_data() {
        QTest::addColumn<FilterOperator>("op");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        using O = FilterOperator;
        QTest::newRow("percent") << O::Contains << QVariant(QStringLiteral("0%"))
                                 << QStringList{QStringLiteral("50% off")};
        QTest::newRow("underscore")
            << O::Contains << QVariant(QStringLiteral("_")) << QStringList{QStringLiteral("a_b")};
        QTest::newRow("backslash") << O::EndsWith << QVariant(QStringLiteral("\\slash"))
                                   << QStringList{QStringLiteral("back\\slash")};
        QTest::newRow("quote, any case") << O::BeginsWith << QVariant(QStringLiteral("o'b"))
                                         << QStringList{QStringLiteral("O'Brien")};
        // Exact equality must survive the CR LF inside the stored name.
        QTest::newRow("line break") << O::Equal << QVariant(QStringLiteral("two\r\nlines"))
                                    << QStringList{QStringLiteral("two\r\nlines")};
        QTest::newRow("line break inside like") << O::Contains << QVariant(QStringLiteral("o\r\nl"))
                                                << QStringList{QStringLiteral("two\r\nlines")};
        // Between gets the day and the day after (see below), and only the two March 5 rows come
        // back, not the March 6 10:00 row.
        QTest::newRow("days") << O::Between << QVariant(QDate(2024, 3, 5))
                              << QStringList{QStringLiteral("50% off"), QStringLiteral("500 off")};
        // Stored date-times carry their time: a date alone means the whole day.
        QTest::newRow("a day") << O::Equal << QVariant(QDate(2024, 3, 5))
                               << QStringList{QStringLiteral("50% off"), QStringLiteral("500 off")};
        // A date-time at midnight, as a value list hands it over, still selects the whole day, so
        // the 10:00 row is included.
        QTest::newRow("a midnight from the value list")
            << O::Equal << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))
            << QStringList{QStringLiteral("50% off"), QStringLiteral("500 off")};
        // Only the March 6 row: the rows with a NULL date are not selected by NotEqual.
        QTest::newRow("another day")
            << O::NotEqual << QVariant(QDate(2024, 3, 5)) << QStringList{QStringLiteral("a_b")};
        QTest::newRow("days chosen in the list")
            << O::InList << QVariant(QDate(2024, 3, 6)) << QStringList{QStringLiteral("a_b")};
        // Strictly after 10:00 on March 5, so the 10:00 row itself is left out and only March 6
        // remains.
        QTest::newRow("after a moment")
            << O::Greater << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 0)))
            << QStringList{QStringLiteral("a_b")};
    }
    void filtersMatchLiterallyOnTheEngine() {
        QFETCH(FilterOperator, op);
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        // Dates and date-times filter the date column; every other value filters the name.
        const bool moment =
            value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate;
        const QString field = moment ? QStringLiteral("FechaModif") : QStringLiteral("sNombre");
        // Between needs two bounds; for 2024-03-05 this gives {2024-03-05, 2024-03-06}.
        const QVariantList values = op == FilterOperator::Between
                                        ? QVariantList{value, value.toDate().addDays(1)}
                                        : QVariantList{value};
        const ViewLayout view = viewWith({{field, op, values}});
        const Result<QString> where = Where_Vista(&view, mainFields());
        QVERIFY2(where.ok(), qPrintable(where.message()));
        // The clause is run as-is on the engine, so the test proves the escaping and date handling
        // the engine actually applies.
        QCOMPARE(namesWhere(m_module->DbBds, *where), expected);
    }

    void blankMatchesNullAndEmpty() {
        // Blank takes no values and must catch both the NULL notes (rows 2 and 6) and the empty
        // one (row 3).
        const ViewLayout view = viewWith({{QStringLiteral("mNotas"), FilterOperator::Blank, {}}});
        QCOMPARE(namesWhere(m_module->DbBds, *Where_Vista(&view, mainFields())),
                 (QStringList{QStringLiteral("500 off"), QStringLiteral("a_b"),
                              QStringLiteral("O'Brien")}));
    }

    void countsByTheViewOrTheQuery() {
        engine::Table table(m_module->DbBds, QStringLiteral("BdPpal"));
        QVERIFY(table.open());
        const ViewLayout view =
            viewWith({{QStringLiteral("pGrupo"), FilterOperator::GreaterOrEqual, {2}}});
        // The view's pGrupo >= 2 keeps groups 2, 2, 3, 3, 3, which is 5 rows.
        QCOMPARE(Contar_Registros_Vista(&view, &table, FieldCatalogue::of(table)), 5);
        // The table's own filter is combined with the view's: pGrupo = 3 and >= 2 leaves the 3
        // rows of group 3.
        table.setFilter(QStringLiteral("pGrupo = 3"));
        table.setFiltered(true);
        QCOMPARE(Contar_Registros_Vista(&view, &table, FieldCatalogue::of(table)), 3);

        // A query counts by its own condition.
        engine::Query query(m_module->DbBds);
        // The data set is named QryPpal, as the module's main query is.
        query.objectName = QStringLiteral("QryPpal");
        query.setSql(QStringList{QStringLiteral("select * from BdPpal"),
                                 QStringLiteral("where pGrupo = 1")});
        QVERIFY(query.open());
        // The result is the 2 rows of pGrupo = 1, so the view's pGrupo >= 2 does not narrow a
        // query's count.
        QCOMPARE(Contar_Registros_Vista(&view, &query, FieldCatalogue::of(query)), 2);
        QVERIFY(!m_module->QryAux.isOpen());

        // With no data set there is nothing to count, and the result is 0.
        QCOMPARE(Contar_Registros_Vista(&view, nullptr, mainFields()), 0);
    }

    void countFallsBackToTheDataSet() {
        engine::Query query(m_module->DbBds);
        query.objectName = QStringLiteral("QryPpal");
        query.setSql(QStringList{QStringLiteral("select * from BdPpal"),
                                 QStringLiteral("where pGrupo = 2")});
        QVERIFY(query.open());
        // A statement the engine refuses: the data set's own count serves.
        query.sqlLines()[1] = QStringLiteral("where pGrupo = = 2");
        QCOMPARE(Contar_Registros_Vista(nullptr, &query, FieldCatalogue::of(query)), 2);
        query.close();
        // Once closed, the fallback has no rows and gives 0.
        QCOMPARE(Contar_Registros_Vista(nullptr, &query, FieldCatalogue::of(query)), 0);
        QVERIFY(!m_module->QryAux.isOpen());
    }

    void valueListsUnderTheExternalCondition() {
        engine::Table table(m_module->DbBds, QStringLiteral("BdPpal"));
        QVERIFY(table.open());
        const FieldCatalogue fields = FieldCatalogue::of(table);
        // A memo field of a table, read through the table's catalogue.
        Result<QList<ValueListEntry>> notes =
            Callback_Lista_Valores(table, QStringLiteral("mNotas"), fields);
        QVERIFY2(notes.ok(), qPrintable(notes.message()));
        // A memo is listed without DISTINCT; nulls and empty texts are skipped.
        QStringList texts;
        for (const ValueListEntry& entry : *notes)
            texts.append(entry.text);
        // Of the seven notes, two NULLs and one empty text drop out; n1 appears twice because
        // duplicates are kept.
        QCOMPARE(texts, (QStringList{QStringLiteral("n1"), QStringLiteral("n1"),
                                     QStringLiteral("n4"), QStringLiteral("n5")}));

        // The external condition is combined with the table's own filter. Group 3 minus O'Brien
        // leaves back\slash and the CR LF name, 2 entries, the first being back\slash.
        m_services->Callback_Filtro_Externo = [](engine::DataSet&) {
            return QStringLiteral("pGrupo = 3");
        };
        table.setFilter(QStringLiteral("sNombre <> 'O''Brien'"));
        table.setFiltered(true);
        Result<QList<ValueListEntry>> groups =
            Callback_Lista_Valores(table, QStringLiteral("sNombre"), fields);
        QVERIFY2(groups.ok(), qPrintable(groups.message()));
        QCOMPARE(groups->size(), 2);
        QCOMPARE(groups->first().value, QVariant(QStringLiteral("back\\slash")));
        QVERIFY(!m_module->QryAux.isOpen());

        // The password field and an unknown field both give a successful but empty list.
        QVERIFY(Callback_Lista_Valores(table, QStringLiteral("mPasswords"), fields)->isEmpty());
        QVERIFY(Callback_Lista_Valores(table, QStringLiteral("nope"), fields)->isEmpty());
        {
            // While paused, the services answer with an empty list; the pause ends with the scope
            // and the services are active again.
            const GridServicesPause pause(*m_services);
            QVERIFY(Callback_Lista_Valores(table, QStringLiteral("sNombre"), fields)->isEmpty());
        }
        QVERIFY(m_services->active);
    }

    void valueListOfALookupField() {
        // Uses the module's main query, opened if needed, whose catalogue has the lookup field
        // sGrupo.
        QVERIFY(m_module->QryPpal.isOpen() || m_module->QryPpal.open());
        const FieldCatalogue fields = FieldCatalogue::of(m_module->QryPpal);
        QVERIFY(fields.field(QStringLiteral("sGrupo")));
        Result<QList<ValueListEntry>> groups =
            Callback_Lista_Valores(m_module->QryPpal, QStringLiteral("sGrupo"), fields);
        QVERIFY2(groups.ok(), qPrintable(groups.message()));
        // Three entries, each a group key from 1 to 3 paired with a non-empty text.
        QCOMPARE(groups->size(), 3);
        for (const ValueListEntry& entry : *groups) {
            QVERIFY(entry.value.toInt() >= 1 && entry.value.toInt() <= 3);
            QVERIFY(!entry.text.isEmpty());
        }
    }

    // Text operators compare the looked-up group name, and InList compares stored keys. With names
    // Alpha, Beta, Gamma: "LPH" matches Alpha in any case (group 1); "M" is in Gamma only, leaving
    // groups 1 and 2; keys 2 and 3 give five names.
    void filtersOnALookupColumn_data() {
        QTest::addColumn<FilterOperator>("op");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text of the group")
            << FilterOperator::Contains << QVariantList{QStringLiteral("LPH")}
            << QStringList{QStringLiteral("50% off"), QStringLiteral("500 off")};
        QTest::newRow("not the text")
            << FilterOperator::DoesNotContain << QVariantList{QStringLiteral("M")}
            << QStringList{QStringLiteral("50% off"), QStringLiteral("500 off"),
                           QStringLiteral("a_b"), QStringLiteral("axb")};
        QTest::newRow("keys from the value list")
            << FilterOperator::InList << QVariantList{2, 3}
            << QStringList{QStringLiteral("a_b"), QStringLiteral("axb"),
                           QStringLiteral("back\\slash"), QStringLiteral("O'Brien"),
                           QStringLiteral("two\r\nlines")};
    }
    void filtersOnALookupColumn() {
        QFETCH(FilterOperator, op);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, expected);
        // Fixed group names make the text conditions' matches known in advance.
        QVERIFY(exec(QStringLiteral("update BdGrupos set sNombre = 'Alpha' where Id = 1")));
        QVERIFY(exec(QStringLiteral("update BdGrupos set sNombre = 'Beta' where Id = 2")));
        QVERIFY(exec(QStringLiteral("update BdGrupos set sNombre = 'Gamma' where Id = 3")));
        QVERIFY(m_module->QryPpal.isOpen() || m_module->QryPpal.open());
        const ViewLayout view = viewWith({{QStringLiteral("sGrupo"), op, values}});
        // The query's catalogue is needed so that sGrupo is known as a lookup column.
        const Result<QString> where = Where_Vista(&view, FieldCatalogue::of(m_module->QryPpal));
        QVERIFY2(where.ok(), qPrintable(where.message()));
        QCOMPARE(namesWhere(m_module->DbBds, *where), expected);
    }

    void summariesBySql() {
        engine::Table table(m_module->DbBds, QStringLiteral("BdPpal"));
        QVERIFY(table.open());
        const FieldCatalogue fields = FieldCatalogue::of(table);
        // pGrupo <= 2 keeps four rows: groups 1, 1, 2, 2.
        ViewLayout view = viewWith({{QStringLiteral("pGrupo"), FilterOperator::LessOrEqual, {2}}});
        // One column per case: a count of a non-null field, a sum, a max of the password field,
        // and a count of a field with NULLs.
        view.columns = {column(QStringLiteral("sNombre"), SortOrder::None, -1, SummaryKind::Count),
                        column(QStringLiteral("pGrupo"), SortOrder::None, -1, SummaryKind::Sum),
                        column(QStringLiteral("mPasswords"), SortOrder::None, -1, SummaryKind::Max),
                        column(QStringLiteral("mNotas"), SortOrder::None, -1, SummaryKind::Count)};
        Result<QList<QVariant>> all = Callback_Sumarios(view, table, fields, false);
        QVERIFY2(all.ok(), qPrintable(all.message()));
        QCOMPARE(all->size(), 4);
        // Count 4, sum 1+1+2+2 = 6, no value for the password max, and 4 for the notes count while
        // empty values are not ignored.
        QCOMPARE(all->at(0).toInt(), 4);
        QCOMPARE(all->at(1).toInt(), 6);
        QVERIFY(!all->at(2).isValid());
        QCOMPARE(all->at(3).toInt(), 4);

        // Ignoring empty values, a count counts only the rows where its field is not null.
        Result<QList<QVariant>> ignoring = Callback_Sumarios(view, table, fields, true);
        QVERIFY2(ignoring.ok(), qPrintable(ignoring.message()));
        QCOMPARE(ignoring->at(0).toInt(), 4);
        // The notes of the four rows are n1, NULL, empty and n4. Only the NULL drops out, giving
        // 3, since an empty text is not null.
        QCOMPARE(ignoring->at(3).toInt(), 3);
        QVERIFY(!m_module->QryAux.isOpen());

        // Without an auxiliary query the summaries fail, and the fixture records the warning
        // dialog that is shown.
        m_services->auxQuery = nullptr;
        QVERIFY(!Callback_Sumarios(view, table, fields, false).ok());
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("UtilDevExpress: QryAux no inicializado en ModuloDatos.Create"));
    }

    void dataModuleHooks() {
        GridServices services;
        const ScopedService<GridServices> scope(services);
        // Callback returning the grid's sorting and condition; the rebuilt SQL below shows the
        // last two strings used as order by and where.
        GridQuery grid{true, false, QStringLiteral("pGrupo DESC"), QStringLiteral("pGrupo = 3")};
        // Given the module, the hook setup takes its QryAux as the auxiliary query and its
        // sFiltroExterno as the external condition for QryPpal.
        Iniciar_UtilDevExpress(
            *m_module, [&] { return std::optional(grid); }, nullptr, nullptr);
        QCOMPARE(services.auxQuery, &m_module->QryAux);
        m_module->sFiltroExterno = QStringLiteral("pGrupo > 1");
        QCOMPARE(services.externalFilter(m_module->QryPpal), QStringLiteral("pGrupo > 1"));

        QVERIFY(m_module->QryPpal.isOpen() || m_module->QryPpal.open());
        QVERIFY(services.Callback_Construir_Query(m_module->QryPpal).ok());
        // The external condition and the grid's condition are each parenthesised and joined with
        // and; the grid's sort becomes the order by.
        QCOMPARE(m_module->QryPpal.sql(),
                 (QStringList{QStringLiteral("select * from BdPpal"),
                              QStringLiteral("where (pGrupo > 1) and (pGrupo = 3)"),
                              QStringLiteral("order by pGrupo DESC")}));
        // pGrupo > 1 and pGrupo = 3 leaves the three rows of group 3, without any dialog.
        QCOMPARE(m_module->QryPpal.recordCount(), 3);
        QCOMPARE(m_data->dialogs.count(), 0);

        // Another data set is refused with the warning, and left as it is.
        engine::Table other(m_module->DbBds, QStringLiteral("BdPpal"));
        // Any data set other than the module's QryPpal is refused; each refusal shows its own
        // warning, so two dialogs in all.
        const Result<void> refused = services.Callback_Construir_Query(other);
        QVERIFY(!refused.ok());
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("Callback_Construir_Query recibi\u00f3 como par\u00e1metro un "
                                "Query equivocado"));
        QCOMPARE(services.externalFilter(other), QString());
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("Callback_Filtro_Externo recibi\u00f3 como par\u00e1metro un "
                                "Query equivocado"));
        QCOMPARE(m_data->dialogs.count(), 2);
    }

    void servicesRecord() {
        GridServices services;
        const ScopedService<GridServices> scope(services);
        int rebuilt = 0;
        // This overload takes the auxiliary query and the callbacks directly; the rebuild callback
        // only counts its calls.
        Iniciar_UtilDevExpress(
            &m_module->QryAux, [] { return false; }, nullptr,
            [](engine::DataSet&) { return QStringLiteral("x = 1"); },
            [&](engine::DataSet&) -> Result<void> {
                ++rebuilt;
                return {};
            });
        QCOMPARE(gridServices().auxQuery, &m_module->QryAux);
        QVERIFY(!gridServices().expandGroupsOn());
        QVERIFY(!gridServices().rememberParametersOn());
        QCOMPARE(gridServices().externalFilter(m_module->QryPpal), QStringLiteral("x = 1"));
        // Rebuilding the query goes through the supplied callback, exactly once.
        QVERIFY(gridServices().Callback_Construir_Query(m_module->QryPpal).ok());
        QCOMPARE(rebuilt, 1);
        {
            // Pauses nest: the services stay inactive until the outermost pause ends.
            const GridServicesPause outer;
            {
                const GridServicesPause inner;
                QVERIFY(!gridServices().active);
            }
            QVERIFY(!gridServices().active);
        }
        QVERIFY(gridServices().active);
        // A default-constructed GridServices has expandGroupsOn true, unlike the one set up above.
        QVERIFY(GridServices().expandGroupsOn());
    }

private:
    std::unique_ptr<test::DataFolderFixture> m_data;
    // Not owned here; taken from m_data in init.
    TFormModuloDatos* m_module = nullptr;
    std::unique_ptr<GridServices> m_services;
    // Destroyed before m_services, since members go in reverse order of declaration, matching
    // cleanup.
    std::unique_ptr<ScopedService<GridServices>> m_scope;

    // Runs one statement on the module's database and logs the engine's message on failure, so a
    // failing QVERIFY shows the cause.
    bool exec(const QString& sql) {
        engine::Query query(m_module->DbBds);
        query.setSql(sql);
        const Result<int> done = query.execSql();
        if (!done)
            qWarning() << done.message();
        return done.ok();
    }
};

// Runs the tests with a QCoreApplication only; none of them needs widgets.
QTEST_GUILESS_MAIN(TestGridSqlRuns)
#include "tst_grid_sql_runs.moc"
