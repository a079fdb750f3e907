/*
 * Builds the program's data module: one session and database over the database folder, the main
 * query with its live twin, an auxiliary query, and the country, blob, group and contact tables,
 * with their record events, filters and labels set up in the constructor. Table passwords are
 * registered on both this session and the default session: the built-in keys first, then the keys
 * derived from the program password. Comprobar_Acceso_Bases_Datos installs the unlock handler and
 * probes the main table, so a password typed there becomes the program password. Function numbers
 * map to data sets both ways, and the main query's SQL is rebuilt from the external filter and the
 * active grid.
 */
#include "data/modulo_datos.h"

#include "data/catalogue.h"
#include "data/live_twins.h"
#include "data/maintenance.h"
#include "data/record_lifecycle.h"
#include "engine/engine_codes.h"
#include "options/translation.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/site_list.h"
#include "security/table_keys.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"
#include "util/secure_memory.h"
#include "util/system_services.h"

namespace tovik {

namespace {

engine::LockSettings moduleLocks() {
    return engine::LockSettings{kLockRetryCount, std::chrono::milliseconds(kLockWaitMs)};
}

// A field gets the English label of the catalogue when the table gives it none of its own.
void applyEnglishLabels(engine::DataSet& dataSet, const QString& table) {
    const engine::TableSchema schema = programTableSchema(table);
    for (const engine::FieldDef& field : schema.fields) {
        const QString label = fieldLabel(field.name);
        if (label.isEmpty())
            continue;
        // A table label equal to the field name, ignoring case, counts as no label, so the
        // catalogue's label replaces it.
        if (field.displayLabel.isEmpty() ||
            field.displayLabel.compare(field.name, Qt::CaseInsensitive) == 0)
            dataSet.setDisplayLabel(field.name, label);
    }
}

// Shows the sNombre of the group whose Id equals the record's pGrupo, in a 100-character string
// field.
engine::Field groupLookup() {
    engine::Field field;
    field.name = QStringLiteral("sGrupo");
    field.type = engine::FieldType::String;
    field.size = 100;
    field.displayLabel = QStringLiteral("Grupo");
    field.lookupTable = kBdGrupos;
    field.keyField = QStringLiteral("pGrupo");
    field.lookupKeyField = QStringLiteral("Id");
    field.lookupResultField = QStringLiteral("sNombre");
    return field;
}

} // namespace

TFormModDatosAux::TFormModDatosAux(engine::Database& database)
    : TblGrupos(database, kBdGrupos)
    , TblAgenda(database, kBdAgenda) {
    TblGrupos.objectName = QStringLiteral("TblGrupos");
    TblAgenda.objectName = QStringLiteral("TblAgenda");
}

TFormModuloDatos::TFormModuloDatos()
    : SesionBds(kSessionName)
    , DbBds(SesionBds, kDatabaseName)
    , QryPpal(DbBds)
    , QryPpalVivo(DbBds)
    , QryAux(DbBds)
    , TblPaises(DbBds, kBdPaises)
    , TblBlobs(DbBds, kBdBlobs)
    , aux(std::make_unique<TFormModDatosAux>(DbBds)) {
    SesionBds.privateDirectory = Directorio_Datos_Temporales();
    SesionBds.lockSettings = moduleLocks();
    m_unlock.reset();
    dUltimoEditError = dUltimoDeleteError = currentDateTime();

    QryPpal.objectName = QStringLiteral("QryPpal");
    QryPpalVivo.objectName = QStringLiteral("QryPpalVivo");
    QryAux.objectName = QStringLiteral("QryAux");
    TblPaises.objectName = QStringLiteral("TblPaises");
    TblBlobs.objectName = QStringLiteral("TblBlobs");

    QryPpal.setSql(QStringLiteral("select * from %1").arg(kBdPpal));
    QryPpal.requestLive = true;
    QryPpal.addLookupField(groupLookup());
    // QryPpalVivo and QryAux get no record events here; the live twin gets its own post and delete
    // handlers in prepareTwins.
    for (engine::DataSet* dataSet : std::initializer_list<engine::DataSet*>{
             &QryPpal, &TblPaises, &TblBlobs, &aux->TblGrupos, &aux->TblAgenda})
        installRecordEvents(*this, *dataSet);

    // Each of these tables shows only the records whose pFuncion is its own function number.
    aux->TblGrupos.setFilter(QStringLiteral("pFuncion = %1").arg(FunctionGroups));
    aux->TblGrupos.setFiltered(true);
    aux->TblAgenda.setFilter(QStringLiteral("pFuncion = %1").arg(FunctionContacts));
    aux->TblAgenda.setFiltered(true);

    Conectar_Base_Datos().ok(); // a missing folder shows when the tables are opened
    prepareTwins();
    applyLabels();
    // Both modules, after the catalogue's labels, so that the language table has the last word.
    Leer_Idioma(QStringLiteral("TFormModuloDatos"),
                {&QryPpal, &QryPpalVivo, &QryAux, &TblPaises, &TblBlobs});
    Leer_Idioma(QStringLiteral("TFormModDatosAux"), {&aux->TblGrupos, &aux->TblAgenda});
}

TFormModuloDatos::~TFormModuloDatos() {
    SesionBds.close();
}

void TFormModuloDatos::prepareTwins() {
    Preparar_Queries_Vivo({&QryPpal, &QryPpalVivo});
    QryPpalVivo.afterPost = [this](engine::DataSet& d) { QryVivo_AfterPost(*this, d); };
    // The delete always goes on: QryVivo_BeforeDelete runs, then an empty success is returned.
    QryPpalVivo.beforeDelete = [this](engine::DataSet& d) -> Result<void> {
        QryVivo_BeforeDelete(*this, d);
        return {};
    };
    QryPpalVivo.afterDelete = [this](engine::DataSet& d) { QryVivo_AfterDelete(*this, d); };
}

void TFormModuloDatos::applyLabels() {
    applyEnglishLabels(QryPpal, kBdPpal);
    applyEnglishLabels(QryPpalVivo, kBdPpal);
    applyEnglishLabels(TblPaises, kBdPaises);
    applyEnglishLabels(TblBlobs, kBdBlobs);
    applyEnglishLabels(aux->TblGrupos, kBdGrupos);
    applyEnglishLabels(aux->TblAgenda, kBdAgenda);
    QryPpal.setDisplayLabel(QStringLiteral("mPasswords"), QStringLiteral("Direcciones con clave"));
    // Grids show the site list masked, one line per site.
    QryPpal.setFieldText(QStringLiteral("mPasswords"), [](const QVariant& value) {
        return Texto_Passwords_Visible(value.toString());
    });
}

// The keys go to both sessions, so a table opened through either one can be decrypted.
void TFormModuloDatos::registerBuiltinKeys() {
    const std::vector<SecretBytes> keys = builtinTableKeys();
    addTableKeys(SesionBds, keys);
    addTableKeys(engine::Session::defaultSession(), keys);
}

Result<void> TFormModuloDatos::Conectar_Base_Datos() {
    DbBds.setFolder(Directorio_Bases_Datos());
    DbBds.keepConnection = true;
    registerBuiltinKeys();
    // A failure to read the program keys is handed back before the database is opened.
    if (auto registered = Registrar_Password_Sesiones(); !registered)
        return registered;
    return DbBds.open();
}

Result<void> TFormModuloDatos::Registrar_Password_Sesiones() {
    const Result<std::vector<SecretBytes>> keys = programTableKeys(Directorio_Bases_Datos());
    if (!keys)
        return keys.failure();
    addTableKeys(SesionBds, *keys);
    addTableKeys(engine::Session::defaultSession(), *keys);
    return {};
}

Result<void> TFormModuloDatos::Comprobar_Acceso_Bases_Datos() {
    registerBuiltinKeys();
    // The same handler, reading m_unlock, answers password requests from both sessions.
    const auto handler = [this](const engine::PasswordRequest& r) { return m_unlock(r); };
    SesionBds.setPasswordHandler(handler);
    engine::Session::defaultSession().setPasswordHandler(handler);
    // The probe table is closed when the lambda returns; a failed open is handed back before any
    // password is changed.
    const Result<void> opened = [&] {
        engine::Table probe(DbBds, kBdPpal);
        return probe.open();
    }();
    if (!opened)
        return opened;
    // Whether a password is set follows what opening the main table needed, never a flag
    // left in the options file.
    if (!m_unlock.typedTableForm().isEmpty()) {
        Establecer_Password(m_unlock.typedTableForm());
        m_unlock.passDerivedKey();
    } else if (!Hay_Password_Programa())
        Establecer_Password({});
    return Registrar_Password_Sesiones();
}

bool TFormModuloDatos::Abrir_Bases_Datos_Permanentes(bool openModuleData) {
    Q_UNUSED(openModuleData); // the active module window's own data set opens with the window
    fAbiertasUnaVez = true;
    Result<void> opened = Registrar_Password_Sesiones();
    if (opened)
        opened = TblBlobs.open();
    if (opened)
        return true;
    // After a failure the tables are closed and the user is asked, with No as the default, whether
    // to repair.
    Cerrar_Bases_Datos_Permanentes();
    const bool repair = Pedir_Confirmacion(
        QString(),
        QStringLiteral("The following error has occurred opening the databases: \r\r%1\r\rDo you "
                       "want to repair the databases now?")
            .arg(opened.message()),
        false, 0, ButtonSet::YesNo, MessageKind::Confirmation);
    // After a successful repair this function runs again, so each further failure asks again; with
    // no repairDatabases callback, Yes does nothing more.
    if (repair && repairDatabases && repairDatabases())
        return Abrir_Bases_Datos_Permanentes(true);
    return false;
}

void TFormModuloDatos::Cerrar_Bases_Datos_Permanentes() {
    DbBds.close();
}

Result<void> TFormModuloDatos::Compactar_Bases_Datos() {
    Cerrar_Bases_Datos_Permanentes();
    const QString mask = Directorio_Bases_Datos() + QStringLiteral("/*.dat");
    // Every "*.dat" table of the folder is compacted, trying every known table key.
    const bool optimised = Optimizar_Tablas(DbBds, mask, allTableKeys(), false);
    // The tables are reopened even when compacting failed; the compaction failure is reported
    // before a failure to reopen.
    const bool reopened = Abrir_Bases_Datos_Permanentes(true);
    if (!optimised)
        return fail(QStringLiteral("The databases could not be compacted."));
    if (!reopened)
        return fail(QStringLiteral("The databases could not be opened again."));
    return {};
}

bool TFormModuloDatos::Bases_Datos_En_Uso() const {
    // In use means connected with at least one data set open.
    return DbBds.isConnected() && DbBds.openDataSetCount() > 0;
}

engine::DataSet* TFormModuloDatos::DataSet_Funcion(int functionNumber) {
    switch (functionNumber) {
    case FunctionMain:
        return &QryPpal;
    case FunctionCountries:
        return &TblPaises;
    case FunctionGroups:
        return &aux->TblGrupos;
    case FunctionContacts:
        return &aux->TblAgenda;
    default:
        return nullptr;
    }
}

int TFormModuloDatos::Funcion_DataSet(const engine::DataSet* dataSet) const {
    // Both the main query and its live twin give FunctionMain, while DataSet_Funcion(FunctionMain)
    // gives back QryPpal only.
    if (dataSet == &QryPpal || dataSet == &QryPpalVivo)
        return FunctionMain;
    if (dataSet == &TblPaises)
        return FunctionCountries;
    if (dataSet == &aux->TblGrupos)
        return FunctionGroups;
    if (dataSet == &aux->TblAgenda)
        return FunctionContacts;
    return FunctionNone;
}

// Every function uses the same name field; the number is ignored.
QString TFormModuloDatos::Campo_Nombre(int) {
    return QStringLiteral("sNombre");
}

QString TFormModuloDatos::Campo_Notas(int) {
    return QStringLiteral("mNotas");
}

bool TFormModuloDatos::Campo_Excluido_Busqueda(const engine::DataSet& dataSet, bool hidePointers,
                                               const QString& field) {
    // Upper-casing first makes every check ignore case.
    const QString name = field.toUpper();
    static const QStringList always = {"BLOBOLE", "IMAGEN", "ID", "PFUNCION", "FPRUEBA"};
    if (always.contains(name))
        return true;
    if (!hidePointers)
        return false;
    const auto* table = dynamic_cast<const engine::Table*>(&dataSet);
    // With hidePointers, pPais is hidden only in the contacts table and pGrupo only in the data
    // set named QryPpal; for example pGrupo in QryPpalVivo stays searchable.
    if (name == QLatin1String("PPAIS") && table && table->tableName() == kBdAgenda)
        return true;
    return name == QLatin1String("PGRUPO") && dataSet.objectName == QLatin1String("QryPpal");
}

void TFormModuloDatos::Copiar_Query_Funcion(int functionNumber, int mode, engine::Query& target) {
    const QString first = QStringLiteral("select * from ") + Nombre_Tabla_Funcion(functionNumber);
    auto* source = dynamic_cast<engine::Query*>(DataSet_Funcion(functionNumber));
    // With mode 3, or when the function's data set is not an open query, the target gets the plain
    // select with filtering off.
    if (mode != 3 && source && source->isOpen()) {
        target.setFilter(source->filter());
        target.setFiltered(source->filtered());
        QStringList lines = source->sql();
        if (lines.isEmpty())
            lines.append(first);
        // The first line becomes the plain select over the function's table, and the first later
        // "order by" line is dropped: {"select * from x", "where a=1", "order by b"} becomes
        // {"select * from T", "where a=1"}.
        lines[0] = first;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines.at(i).trimmed().toLower().startsWith(QStringLiteral("order by"))) {
                lines.removeAt(i);
                break;
            }
        }
        target.setSql(lines);
        return;
    }
    target.setFiltered(false);
    target.setSql(first);
}

Result<void> TFormModuloDatos::Construir_Query_Ppal(engine::Query& query,
                                                    const std::optional<GridQuery>& grid) {
    // A closed query only gets the new SQL; an open one is closed, rebuilt, reopened and moved
    // back to its record.
    const bool wasOpen = query.isOpen();
    qint64 id = -1;
    if (wasOpen) {
        // Id stays -1 on an empty query, and locate is skipped unless the id is above zero.
        if (!query.isEmpty())
            id = query.value(u"Id").toLongLong();
        query.close();
    }
    query.setSql(mainQuerySqlLines(sFiltroExterno, grid));
    if (!wasOpen)
        return {};
    if (auto opened = query.open(); !opened)
        return opened;
    if (id > 0)
        query.locate(QStringLiteral("Id"), {id});
    return {};
}

Result<void> TFormModuloDatos::Callback_Construir_Query(engine::DataSet& dataSet) {
    // Only QryPpal can be rebuilt; any other data set brings a warning and a failure.
    if (&dataSet != &QryPpal) {
        const QString text =
            QStringLiteral("Callback_Construir_Query recibió como parámetro un Query equivocado");
        Mostrar_Aviso(QStringLiteral("Error"), text, MessageKind::Warning);
        // Already shown: the caller has nothing more to tell.
        return fail(text, engine::kDroppedQuietly);
    }
    // The grid's query comes from the activeGridQuery callback when one is set, otherwise none is
    // used.
    return Construir_Query_Ppal(QryPpal, activeGridQuery ? activeGridQuery() : std::nullopt);
}

QString TFormModuloDatos::Callback_Filtro_Externo(const engine::DataSet& dataSet) const {
    // A wrong data set gets the warning and an empty filter.
    if (&dataSet != &QryPpal) {
        Mostrar_Aviso(
            QStringLiteral("Error"),
            QStringLiteral("Callback_Filtro_Externo recibió como parámetro un Query equivocado"),
            MessageKind::Warning);
        return {};
    }
    return sFiltroExterno;
}

} // namespace tovik
