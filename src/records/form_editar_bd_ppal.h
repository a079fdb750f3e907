#pragma once

#include "shell/form_base.h"

#include <QDialog>

namespace tovik {

class TFormModuloDatos;

// The record editor of the protected sites: one record viewed, edited, added (empty or as a copy
// of the current one) or deleted. The records module keeps one and calls it with a mode.
class TFormEditarBdPpal : public QDialog, public tFormBase {
    Q_OBJECT
public:
    enum Mode { View = 0, Edit = 1, Add = 2, Delete = 3 };

    TFormEditarBdPpal(TFormModuloDatos& module, QWidget* parent = nullptr);
    ~TFormEditarBdPpal() override;

    // Runs one call on the main query's current record. True when it ended with OK: the record
    // saved or deleted, or the view closed with OK.
    bool Editar_Registro(int mode, bool copy = false);

private:
    TFormModuloDatos& m_module;
};

} // namespace tovik
