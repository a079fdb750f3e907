#include "grids/grid_services_state.h"

#include "data/modulo_datos.h"
#include "engine/engine_codes.h"
#include "util/message_dialogs.h"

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
    services.gridModeThreshold = 0;
    services.active = true;
}

void Iniciar_UtilDevExpress(TFormModuloDatos& module,
                            std::function<std::optional<GridQuery>()> activeGrid,
                            std::function<bool()> expandGroups,
                            std::function<bool()> rememberParameters) {
    const auto wrongDataSet = [](const QString& text) {
        Mostrar_Aviso(QStringLiteral("Error"), text, MessageKind::Warning);
    };
    auto externalFilter = [&module, wrongDataSet](engine::DataSet& dataSet) {
        if (&dataSet == &module.QryPpal)
            return module.sFiltroExterno;
        wrongDataSet(QStringLiteral("Callback_Filtro_Externo recibi\u00f3 como par\u00e1metro un "
                                    "Query equivocado"));
        return QString();
    };
    auto buildQuery = [&module, activeGrid = std::move(activeGrid),
                       wrongDataSet](engine::DataSet& dataSet) -> Result<void> {
        if (&dataSet == &module.QryPpal)
            return module.Construir_Query_Ppal(module.QryPpal,
                                               activeGrid ? activeGrid() : std::nullopt);
        const QString text = QStringLiteral("Callback_Construir_Query recibi\u00f3 como "
                                            "par\u00e1metro un Query equivocado");
        wrongDataSet(text);
        // Already shown: the caller has nothing more to tell.
        return fail(text, engine::kDroppedQuietly);
    };
    Iniciar_UtilDevExpress(&module.QryAux, std::move(expandGroups), std::move(rememberParameters),
                           std::move(externalFilter), std::move(buildQuery));
}

} // namespace tovik::grids
