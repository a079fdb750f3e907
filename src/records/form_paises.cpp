/*
 * Sets up the countries module window. It lists five columns, adds a table view and then a card
 * view over them (the table is added first, so it shows first), and attaches the source only after
 * both views exist. Its editor is TFormEditarPais over Tabla, and after each command the grid's
 * active view takes back the focus.
 */
#include "records/form_paises.h"

#include "data/catalogue.h"
#include "grids/grid_card_view.h"
#include "grids/grid_table_view.h"
#include "grids/grid_widget.h"
#include "records/form_editar_pais.h"

namespace tovik {

TFormPaises::TFormPaises(TFormModuloDatos& module, QWidget* owner)
    : LookupModuleWindow(module, owner, FunctionCountries) {
    setObjectName(QStringLiteral("FormPaises"));
    const QStringList fields = {QStringLiteral("sNombre"), QStringLiteral("FechaModif"),
                                QStringLiteral("sModificadoPor"), QStringLiteral("FechaCreacion"),
                                QStringLiteral("sCreadoPor")};
    addView(QStringLiteral("gvTable"), tr("Table"), new grids::GridTableView, fields,
            tr("Country"));
    addView(QStringLiteral("gvCards"), tr("Cards"), new grids::GridCardView, fields, tr("Country"));
    attachSource();
}

std::unique_ptr<LookupEditor> TFormPaises::createEditor() {
    return std::make_unique<TFormEditarPais>(*Tabla, this);
}

void TFormPaises::afterCommand() {
    // With no active view, the focus stays where it is.
    if (grids::GridViewBase* view = grid()->activeView())
        view->setFocus(Qt::OtherFocusReason);
}

} // namespace tovik
