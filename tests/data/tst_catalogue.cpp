/*
 * Checks the program's fixed catalogue of tables: which table belongs to each function number and
 * to each index, the function names, each table's key and date fields, the type and size of chosen
 * fields, and the English field labels. Two tests build a real table file in a temporary folder
 * under a test password. One shows that the countries table refuses a second name that differs
 * from the first only in case or accent. The other shows that a DataSetModel over the groups table
 * shows its rows, header and values.
 */
#include "data/catalogue.h"
#include "engine/data_set_model.h"
#include "engine/database.h"
#include "engine/engine_codes.h"
#include "engine/table.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

class TestCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableOfFunction_data();
    void tableOfFunction();
    void functionNames_data();
    void functionNames();
    void everyTableHasAKeyAndBookkeeping_data();
    void everyTableHasAKeyAndBookkeeping();
    void fieldSizes_data();
    void fieldSizes();
    void countriesRefuseTheSameNameInAnyCase_data();
    void countriesRefuseTheSameNameInAnyCase();
    void englishLabels_data();
    void englishLabels();
    void modelShowsTheDataSet();
};

void TestCatalogue::tableOfFunction_data() {
    QTest::addColumn<int>("functionNumber");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("byIndex");
    // Only functions 1, 11, 12 and 13 have a table. The index column shifts them by one to 0, 10,
    // 11 and 12, and any other number, negative included, gives an empty name.
    QTest::newRow("0") << 0 << ""
                       << "BdPpal";
    QTest::newRow("1") << 1 << "BdPpal"
                       << "";
    QTest::newRow("2") << 2 << ""
                       << "";
    QTest::newRow("10") << 10 << ""
                        << "BdPaises";
    QTest::newRow("11") << 11 << "BdPaises"
                        << "BdGrupos";
    QTest::newRow("12") << 12 << "BdGrupos"
                        << "BdAgenda";
    QTest::newRow("13") << 13 << "BdAgenda"
                        << "";
    QTest::newRow("14") << 14 << ""
                        << "";
    QTest::newRow("-1") << -1 << ""
                        << "";
}

void TestCatalogue::tableOfFunction() {
    QFETCH(int, functionNumber);
    QFETCH(QString, table);
    QFETCH(QString, byIndex);
    QCOMPARE(Nombre_Tabla_Funcion(functionNumber), table);
    // The index is the function number minus one: index n names the table of function n + 1.
    QCOMPARE(Nombre_Tabla_Indice(functionNumber), byIndex);
}

void TestCatalogue::functionNames_data() {
    QTest::addColumn<int>("functionNumber");
    QTest::addColumn<QString>("plural");
    QTest::addColumn<QString>("singular");
    QTest::newRow("0") << 0 << "None"
                       << "None";
    QTest::newRow("1") << 1 << "Protected Sites"
                       << "Protected Site";
    // A function without a name of its own gets a name built from BdPpal and its number, the same
    // in the plural and the singular.
    QTest::newRow("5") << 5 << "BdPpal_5"
                       << "BdPpal_5";
    QTest::newRow("11") << 11 << "Countries"
                        << "Country";
    QTest::newRow("12") << 12 << "Groups"
                        << "Group";
    QTest::newRow("13") << 13 << "Contacts"
                        << "Contact";
}

void TestCatalogue::functionNames() {
    QFETCH(int, functionNumber);
    QFETCH(QString, plural);
    QFETCH(QString, singular);
    QCOMPARE(functionName(functionNumber, true), plural);
    QCOMPARE(functionName(functionNumber, false), singular);
    // The plural list holds 13 ';' separators, which makes 14 names for functions 0 to 13.
    QCOMPARE(functionNamesPlural().count(QLatin1Char(';')), 13);
}

void TestCatalogue::everyTableHasAKeyAndBookkeeping_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("stamps");
    const QStringList all{"FechaModif", "FechaCreacion", "sCreadoPor", "sModificadoPor"};
    QTest::newRow("BdPpal") << "BdPpal" << all;
    QTest::newRow("BdGrupos") << "BdGrupos" << all;
    QTest::newRow("BdPaises") << "BdPaises" << all;
    QTest::newRow("BdAgenda") << "BdAgenda" << all;
    QTest::newRow("BdBlobs") << "BdBlobs" << all;
    // BdConfig carries only the two dates, without the creator and modifier names.
    QTest::newRow("BdConfig") << "BdConfig" << QStringList{"FechaModif", "FechaCreacion"};
}

void TestCatalogue::everyTableHasAKeyAndBookkeeping() {
    QFETCH(QString, table);
    QFETCH(QStringList, stamps);
    const engine::TableSchema schema = programTableSchema(table);
    QVERIFY(programTables().contains(table));
    QCOMPARE(schema.autoIncField(), QStringLiteral("Id"));
    for (const QString& stamp : stamps)
        QVERIFY2(schema.field(stamp), qPrintable(stamp));
    // An unknown table gives a schema with no fields instead of a failure.
    QVERIFY(programTableSchema("BdNada").fields.isEmpty());
}

void TestCatalogue::fieldSizes_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    using engine::FieldType;
    QTest::newRow("record name") << "BdPpal"
                                 << "sNombre" << int(FieldType::String) << 100;
    // In these rows only String fields carry a length; the Memo, Blob, Boolean and Integer fields
    // have size 0.
    QTest::newRow("site list") << "BdPpal"
                               << "mPasswords" << int(FieldType::Memo) << 0;
    QTest::newRow("picture") << "BdPpal"
                             << "Imagen" << int(FieldType::Blob) << 0;
    QTest::newRow("sample flag") << "BdPpal"
                                 << "fPrueba" << int(FieldType::Boolean) << 0;
    QTest::newRow("logon name") << "BdPpal"
                                << "sCreadoPor" << int(FieldType::String) << 15;
    QTest::newRow("country") << "BdPaises"
                             << "sNombre" << int(FieldType::String) << 25;
    QTest::newRow("postal code") << "BdAgenda"
                                 << "sCodigo" << int(FieldType::String) << 15;
    QTest::newRow("e-mail") << "BdAgenda"
                            << "sEmail" << int(FieldType::String) << 50;
    QTest::newRow("blob kind") << "BdBlobs"
                               << "TipoBlob" << int(FieldType::Integer) << 0;
    QTest::newRow("blob owner") << "BdBlobs"
                                << "pRegistro" << int(FieldType::Integer) << 0;
}

void TestCatalogue::fieldSizes() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(int, size);
    const engine::TableSchema schema = programTableSchema(table);
    const engine::FieldDef* def = schema.field(field);
    QVERIFY(def);
    QCOMPARE(def->name, field); // exact letter case
    QCOMPARE(int(def->type), type);
    QCOMPARE(def->size, size);
}

void TestCatalogue::countriesRefuseTheSameNameInAnyCase_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Each pair differs only in letter case or in the accent, including an upper-case Ñ, and the
    // second name must still clash with the first.
    QTest::newRow("capitals") << "peru"
                              << "PERU";
    QTest::newRow("accent") << "Perú"
                            << "peru";
    QTest::newRow("enye") << "España"
                          << "ESPAÑA";
}

void TestCatalogue::countriesRefuseTheSameNameInAnyCase() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QTemporaryDir dir;
    // The file is created from the catalogue's schema for kBdPaises, so the refusal tested is the
    // one that schema defines.
    QVERIFY(
        engine::Session::createTableFile(dir.path(), kBdPaises, programTableSchema(kBdPaises), "k")
            .ok());
    engine::Session session;
    session.addPassword("k");
    engine::Database db(session, kDatabaseName, dir.path());
    engine::Table countries(db, kBdPaises);
    QVERIFY(countries.open().ok());
    QVERIFY(countries.append().ok());
    QVERIFY(countries.setValue(u"sNombre", first).ok());
    QVERIFY(countries.post().ok());
    QVERIFY(countries.append().ok());
    QVERIFY(countries.setValue(u"sNombre", second).ok());
    // The first post succeeds; the second must fail with kKeyViolation and not with any other
    // error.
    QCOMPARE(countries.post().failure().code, engine::kKeyViolation);
}

void TestCatalogue::englishLabels_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::newRow("name") << "sNombre"
                          << "Name";
    // Labels are found in any letter case; a field without a label, such as pGrupo, gives an empty
    // string.
    QTest::newRow("any case") << "FECHAMODIF"
                              << "Modified";
    QTest::newRow("creator") << "sCreadoPor"
                             << "Created by";
    QTest::newRow("modifier") << "sModificadoPor"
                              << "Modified by";
    QTest::newRow("document") << "mDocRtf"
                              << "Text document";
    QTest::newRow("spreadsheet") << "fHojaCalc"
                                 << "Spreadsheet";
    QTest::newRow("none") << "pGrupo"
                          << "";
}

void TestCatalogue::englishLabels() {
    QFETCH(QString, field);
    QFETCH(QString, label);
    QCOMPARE(fieldLabel(field), label);
}

void TestCatalogue::modelShowsTheDataSet() {
    QTemporaryDir dir;
    QVERIFY(
        engine::Session::createTableFile(dir.path(), kBdGrupos, programTableSchema(kBdGrupos), "k")
            .ok());
    engine::Session session;
    session.addPassword("k");
    engine::Database db(session, kDatabaseName, dir.path());
    engine::Table groups(db, kBdGrupos);
    // The model is built before the table opens and shows no rows; it sees the posted rows only
    // after reload.
    engine::DataSetModel model(groups);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(groups.open().ok());
    for (const char* name : {"Banks", "Mail"}) {
        QVERIFY(groups.append().ok());
        QVERIFY(groups.setValue(u"sNombre", name).ok());
        QVERIFY(groups.post().ok());
    }
    model.reload();
    QCOMPARE(model.rowCount(), 2);
    const int name = groups.fieldIndex(u"sNombre");
    // The header shows Nombre, not the English label that fieldLabel gives for sNombre.
    QCOMPARE(model.headerData(name, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    QCOMPARE(model.data(model.index(1, name)).toString(), QStringLiteral("Mail"));
    // ValueRole gives the raw value: column 0 of the first row holds 1 as a number.
    QCOMPARE(model.data(model.index(0, 0), engine::DataSetModel::ValueRole).toLongLong(), 1);
    // Row 5 lies past the two rows and gives an invalid QVariant instead of a failure.
    QVERIFY(!model.data(model.index(5, name)).isValid());
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
