/*
 * Makes the country editor: a look-up editor without notes, using the countries function.
 */
#include "records/form_editar_pais.h"

#include "data/catalogue.h"

#include <QLabel>
#include <QLineEdit>

namespace tovik {

TFormEditarPais::TFormEditarPais(engine::DataSet& countries, QWidget* parent)
    : LookupEditor(countries, FunctionCountries, false, parent) {
    setObjectName(QStringLiteral("FormEditarPais"));
    // The label is found by the object name the base editor gave it.
    if (auto* label = findChild<QLabel*>(QStringLiteral("LblNombre")))
        label->setText(tr("&Country"));
}

} // namespace tovik
