/*
 * Declares the country editor, whose Editar_Pais forwards to Editar unchanged.
 */
#pragma once

#include "records/form_editar_grupo.h"

namespace tovik {

class TFormEditarPais final : public LookupEditor {
    Q_OBJECT
public:
    TFormEditarPais(engine::DataSet& countries, QWidget* parent);
    bool Editar_Pais(int mode, const QString& name = {}) { return Editar(mode, name); }
};

} // namespace tovik
