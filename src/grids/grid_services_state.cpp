/*
 * Fills the process-wide grid services record from the program's start-up. When no other record is
 * installed, one static record serves every grid. The data-module overload stores the grid getter
 * on the module, wraps the module's two hooks in lambdas, and hands everything to the plain
 * overload.
 */
#include "grids/grid_services_state.h"

#include "data/modulo_datos.h"

namespace tovik::grids {

GridServices& GridServices::fallback() {
    // The program's record when nothing else is installed: one per process, as the services of
    // every grid share it.
    static GridServices record;
    return record;
}

void Iniciar_UtilDevExpress(engine::Query* auxQuery, std::function<bool()> expandGroups,
                            std::function<bool()> rememberParameters,
                            std::function<QString(engine::DataSet&)> externalFilter,
                            std::function<Result<void>(engine::DataSet&)> buildQuery) {
    GridServices& services = gridServices();
    services.auxQuery = auxQuery;
    services.expandGroups = std::move(expandGroups);
    services.rememberParameters = std::move(rememberParameters);
    services.Callback_Filtro_Externo = std::move(externalFilter);
    services.Callback_Construir_Query = std::move(buildQuery);
    // Each call puts the threshold back to 0 and switches the services on, whatever earlier state
    // the record had.
    services.gridModeThreshold = 0;
    services.active = true;
}

void Iniciar_UtilDevExpress(TFormModuloDatos& module,
                            std::function<std::optional<GridQuery>()> activeGrid,
                            std::function<bool()> expandGroups,
                            std::function<bool()> rememberParameters) {
    module.activeGridQuery = std::move(activeGrid);
    // The lambdas hold the module by reference, so the module must outlive every use of the
    // record's hooks.
    auto externalFilter = [&module](engine::DataSet& dataSet) {
        return module.Callback_Filtro_Externo(dataSet);
    };
    auto buildQuery = [&module](engine::DataSet& dataSet) {
        return module.Callback_Construir_Query(dataSet);
    };
    Iniciar_UtilDevExpress(&module.QryAux, std::move(expandGroups), std::move(rememberParameters),
                           std::move(externalFilter), std::move(buildQuery));
}

} // namespace tovik::grids
