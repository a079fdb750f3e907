/*
 * The module windows' search service. Both services read the module's data set, Tabla, and the
 * active view of the grid named "cxGrid". Text search goes through one lazily made
 * TFormBuscarTexto that is kept for the whole run. Locating builds a LocateRequest from the
 * module's function, name field, filter and statement condition, then hands it to
 * Localizar_Registro.
 */
#include "records/record_search.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data/sql_text.h"
#include "grids/grid_view_base.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "records/form_buscar_texto.h"
#include "records/form_localizar_registro.h"
#include "records/locate_query.h"
#include "shell/form_mdi.h"

namespace tovik {

namespace {

grids::GridViewBase* activeGridView(const tFormMdi& module) {
    // Without a grid of that name there is no view, and searches run without one.
    auto* grid = module.findChild<grids::GridWidget*>(QStringLiteral("cxGrid"));
    return grid ? grid->activeView() : nullptr;
}

} // namespace

RecordSearch::RecordSearch() = default;
RecordSearch::~RecordSearch() = default;

TFormBuscarTexto& RecordSearch::dialog() {
    // Made on first use and kept, so a later "search again" finds the previous text.
    if (!m_dialog)
        m_dialog = std::make_unique<TFormBuscarTexto>();
    return *m_dialog;
}

bool RecordSearch::Buscar_Texto(engine::DataSet& dataSet, bool again, grids::GridViewBase* grid,
                                const QString& caption, const QString& pluralName) {
    dialog().Buscar_Texto(dataSet, again, grid, caption, pluralName);
    // Reports whether the dialog still holds a search text, not whether a record was found.
    return dialog().hasSearchText();
}

bool RecordSearch::findText(tFormMdi& module, bool again) {
    // A module without a data set cannot be searched.
    if (!module.Tabla)
        return false;
    return Buscar_Texto(*module.Tabla, again, activeGridView(module), QString(),
                        functionName(module.iFuncion, true));
}

LocateRequest RecordSearch::locateRequest(tFormMdi& module) {
    LocateRequest request;
    request.pluralName = functionName(module.iFuncion, true);
    request.nameField = TFormModuloDatos::Campo_Nombre(module.iFuncion);
    request.nameLabel = fieldLabel(request.nameField);
    engine::DataSet* table = module.Tabla;
    // Without a data set the request carries only the names and the label.
    if (!table)
        return request;
    request.tableName = Nombre_Tabla_DataSet(*table);
    if (const engine::Field* name = table->field(request.nameField)) {
        // When the field is missing, nameIsText keeps its default of true.
        request.nameIsText =
            name->type == engine::FieldType::String || name->type == engine::FieldType::Memo;
        if (!name->displayLabel.isEmpty())
            request.nameLabel = name->displayLabel;
    }
    // The field's own name is the last fallback for the label, after fieldLabel and the field's
    // display label.
    if (request.nameLabel.isEmpty())
        request.nameLabel = request.nameField;
    request.filter = table->filter();
    request.filtered = table->filtered();
    request.where = Clausula_Where(*table);
    // A grid that holds every row filters them itself: its filter narrows the list as well.
    if (grids::GridViewBase* view = activeGridView(module); view && !view->gridMode()) {
        const grids::tInfocxGrid* info =
            grids::infoOf(module.findChild<grids::GridWidget*>(QStringLiteral("cxGrid")));
        // A grid that loads every row has its view filter merged into the condition through
        // Combinar_Filtros.
        if (const std::optional<GridQuery> grid = info ? info->gridQuery() : std::nullopt)
            Combinar_Filtros(grid->viewFilter, request.where);
    }
    return request;
}

qint64 RecordSearch::locate(tFormMdi& module) {
    // Returns -1 when there is no data set or no database to query.
    if (!module.Tabla || !module.Tabla->database())
        return -1;
    return Localizar_Registro(*module.Tabla->database(), locateRequest(module), &module);
}

} // namespace tovik
