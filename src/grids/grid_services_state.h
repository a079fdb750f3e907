#pragma once

#include "data/main_query.h"
#include "util/result.h"
#include "util/service.h"

#include <QString>
#include <functional>
#include <optional>

namespace tovik {
class TFormModuloDatos;
namespace engine {
class DataSet;
class Query;
} // namespace engine
} // namespace tovik

// What every grid's services share in the process: the auxiliary query of the data module, the
// data module's hooks that rebuild a query and give the condition the main window imposes, and
// the flags the grid-mode callbacks read. The program fills it once at start
// (Iniciar_UtilDevExpress); tests put their own record in place with ScopedService.
namespace tovik::grids {

class GridServices {
public:
    virtual ~GridServices() = default;

    engine::Query* auxQuery = nullptr;
    // Rebuilds a query from its grid's current sort order and filters.
    std::function<Result<void>(engine::DataSet&)> Callback_Construir_Query;
    // The condition the main window imposes on a query ("" for none).
    std::function<QString(engine::DataSet&)> Callback_Filtro_Externo;
    // The options' flags, read when needed; absent means on for groups, off for parameters.
    std::function<bool()> expandGroups;
    std::function<bool()> rememberParameters;
    // Views over a query with at least this many records run in grid mode.
    int gridModeThreshold = 0;
    // Off while the configuration store applies layouts: the grid-mode callbacks then do
    // nothing.
    bool active = true;

    bool expandGroupsOn() const { return !expandGroups || expandGroups(); }
    bool rememberParametersOn() const { return rememberParameters && rememberParameters(); }
    QString externalFilter(engine::DataSet& dataSet) const {
        return Callback_Filtro_Externo ? Callback_Filtro_Externo(dataSet) : QString();
    }

    static GridServices& fallback();
};

inline GridServices& gridServices() {
    return Service<GridServices>::get();
}

// Fills the grid services record of the process.
void Iniciar_UtilDevExpress(engine::Query* auxQuery, std::function<bool()> expandGroups,
                            std::function<bool()> rememberParameters,
                            std::function<QString(engine::DataSet&)> externalFilter,
                            std::function<Result<void>(engine::DataSet&)> buildQuery);

// The program's set-up: the data module's auxiliary query and its two hooks. Only the main query
// is rebuilt (from the state of the active module's grid, which activeGrid gives) or has an
// external condition; any other data set gets the warning and is left as it is.
void Iniciar_UtilDevExpress(TFormModuloDatos& module,
                            std::function<std::optional<GridQuery>()> activeGrid,
                            std::function<bool()> expandGroups,
                            std::function<bool()> rememberParameters);

// Switches the grid services off for a scope (while layouts are applied) and puts the flag back
// as it was on every path.
class [[nodiscard]] GridServicesPause {
public:
    explicit GridServicesPause(GridServices& services = gridServices())
        : m_services(services)
        , m_wasActive(services.active) {
        m_services.active = false;
    }
    ~GridServicesPause() { m_services.active = m_wasActive; }
    GridServicesPause(const GridServicesPause&) = delete;
    GridServicesPause& operator=(const GridServicesPause&) = delete;

private:
    GridServices& m_services;
    bool m_wasActive;
};

} // namespace tovik::grids
