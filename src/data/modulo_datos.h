#pragma once

#include "data/catalogue.h"
#include "data/main_query.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/table.h"
#include "security/password_prompts.h"

#include <QDateTime>
#include <functional>
#include <memory>

// The data modules: every permanent connection to the tables. TFormModuloDatos owns the session,
// the database, the main query with its live twin, the countries, the blob store and a free
// query; TFormModDatosAux the groups and the contacts. Both live from start-up to exit.
namespace tovik {

class TFormModDatosAux {
public:
    TFormModDatosAux(engine::Database& database);

    engine::Table TblGrupos;
    engine::Table TblAgenda;
};

class TFormModuloDatos {
public:
    TFormModuloDatos();
    ~TFormModuloDatos();
    TFormModuloDatos(const TFormModuloDatos&) = delete;
    TFormModuloDatos& operator=(const TFormModuloDatos&) = delete;

    engine::Session SesionBds;
    engine::Database DbBds;
    engine::Query QryPpal;
    engine::Query QryPpalVivo;
    engine::Query QryAux;
    engine::Table TblPaises;
    engine::Table TblBlobs;
    std::unique_ptr<TFormModDatosAux> aux;

    QString sFiltroExterno;
    bool fAbiertasUnaVez = false;

    // Record life: the record the twin is about to post or delete, and the last conflicts.
    qint64 IdRegistroASincronizar = -1;
    QDateTime dFechaRegistroASincronizar;
    QDateTime dUltimoEditError;
    QDateTime dUltimoDeleteError;

    // Points the database at the database folder and registers the known passwords.
    Result<void> Conectar_Base_Datos();
    // The open check of the start-up: opens BdPpal once, asking for the program password when
    // the table needs one. Afterwards the options say whether a password is set exactly when
    // opening the table needed one.
    Result<void> Comprobar_Acceso_Bases_Datos();
    // Opens the permanent tables; on failure asks whether to repair and runs the repair hook.
    bool Abrir_Bases_Datos_Permanentes(bool openModuleData);
    void Cerrar_Bases_Datos_Permanentes();
    bool Bases_Datos_En_Uso() const;
    // Closes the permanent tables, optimises every table of the database folder (no progress, no
    // copies kept) and opens them again, also after a failure. The failure of a table has been
    // reported; the result says whether every table was optimised and the tables reopened.
    Result<void> Compactar_Bases_Datos();
    // Hands the keys of the program password to both sessions (deriving them once).
    Result<void> Registrar_Password_Sesiones();

    // The repair command of the main window, run when opening the tables fails and the user
    // agrees; true when the repair succeeded.
    std::function<bool()> repairDatabases;

    // Function look-ups.
    engine::DataSet* DataSet_Funcion(int functionNumber);
    int Funcion_DataSet(const engine::DataSet* dataSet) const;
    static QString Campo_Nombre(int functionNumber);
    static QString Campo_Notas(int functionNumber);
    static bool Campo_Excluido_Busqueda(const engine::DataSet& dataSet, bool hidePointers,
                                        const QString& field);
    void Copiar_Query_Funcion(int functionNumber, int mode, engine::Query& target);

    // Rebuilds the main query from the grid's sort and filter, keeping the current record.
    Result<void> Construir_Query_Ppal(engine::Query& query, const std::optional<GridQuery>& grid);

    // The grid services' hooks. Only the main query is rebuilt or filtered from outside; any other
    // data set gets a warning and is left as it is.
    Result<void> Callback_Construir_Query(engine::DataSet& dataSet);
    QString Callback_Filtro_Externo(const engine::DataSet& dataSet) const;
    // The grid of the main window's active module as the main query needs it; installed by the
    // desktop program (none: the query is rebuilt without a grid).
    std::function<std::optional<GridQuery>()> activeGridQuery;

    StartupUnlock& startupUnlock() { return m_unlock; }

private:
    void registerBuiltinKeys();

    void prepareTwins();
    void applyLabels();

    StartupUnlock m_unlock{kBdPpal};
};

} // namespace tovik
